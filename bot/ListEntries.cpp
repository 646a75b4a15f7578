#include "bot/ListEntries.h"

#include "bot/BotWindow.h"
#include "platform/QtText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

ListEntries::ListEntries(QObject* parent) : QObject(parent) {}

ListEntries::~ListEntries() {
    disconnect(m_watch);
}

const QStringList& ListEntries::upperEntries(QPlainTextEdit* memo) {
    QTextDocument* document = memo ? memo->document() : nullptr;
    if (document != m_document.data() || !m_document) {
        disconnect(m_watch);
        m_document = document;
        m_stale = true;
        if (document)
            m_watch = connect(document, &QTextDocument::contentsChanged, this,
                              [this] { m_stale = true; });
    }
    if (!document) {
        m_upper.clear();
        return m_upper;
    }
    if (m_stale) {
        // Trimming edits the list and marks it changed once more: clear the
        // mark only afterwards.
        const QStringList entries = BotWindow::trimmedEntries(memo);
        m_stale = false;
        m_upper.clear();
        m_upper.reserve(entries.size());
        for (const QString& entry : entries)
            m_upper.append(brevlan::upperCase(entry));
    }
    return m_upper;
}
