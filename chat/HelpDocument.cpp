/*
 * Extracts a bundled help page to disk on first use and hands its file URL to the system. The
 * folder object gates everything: until it exists and is valid, the path is empty and nothing is
 * opened.
 */
#include "chat/HelpDocument.h"

#include "platform/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

HelpDocument::HelpDocument() = default;
HelpDocument::~HelpDocument() = default;

void HelpDocument::open() {
    if (!m_folder) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // The runtime location can be empty or name a folder that does not exist; the temporary
        // folder then serves as base.
        if (base.isEmpty() || !QDir(base).exists())
            base = QDir::tempPath();
        m_folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/brevlan-irc-XXXXXX"));
        if (!m_folder->isValid())
            m_folder = std::make_unique<QTemporaryDir>();
    }
    if (!m_folder->isValid())
        return;
    const QString file = path();
    if (!QFile::exists(file)) {
        QFile resource(QStringLiteral(":/chat/IRCHELP"));
        QFile out(file);
        if (!resource.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return;
        out.write(resource.readAll());
        // Closing flushes the buffered bytes before another program reads the file.
        out.close();
    }
    brevlan::openUrl(brevlan::fileUrl(file));
}

QString HelpDocument::path() const {
    return m_folder && m_folder->isValid() ? m_folder->filePath(QStringLiteral("irc_faq.html"))
                                           : QString();
}
