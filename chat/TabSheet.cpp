#include "chat/TabSheet.h"

TTabSheet::TTabSheet(Kind kind, const QString& name, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(name);
}
