#include "view/ShownWindowFitter.h"

#include <QEvent>
#include <QWidget>

ShownWindowFitter::ShownWindowFitter(brevlan::ScreenArea area, QObject* parent)
    : QObject(parent), m_area(std::move(area)) {}

void ShownWindowFitter::watch(QWidget* window) {
    if (window)
        window->installEventFilter(this);
}

// The show event comes before the window reaches the screen, after the
// toolkit has placed it.
bool ShownWindowFitter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow())
            brevlan::fitIntoArea(window,
                                 m_area ? m_area(window) : brevlan::availableScreenArea(window));
    }
    return QObject::eventFilter(watched, event);
}
