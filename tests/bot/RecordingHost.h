// A main window stand-in for the bot's tests: it records every line written
// to the server, every display line and every log line, and holds a few
// pages (name, caption, nick-list size) that the test sets up.
#pragma once

#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/ChatHost.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

struct RecordedPage {
    QString name;
    QString caption;
    int nickCount = 0;
    QStringList lines;
};

struct RecordedLog {
    QString name, nick, text;
    bool operator==(const RecordedLog&) const = default;
};

class RecordingHost : public ChatHost {
public:
    RecordingHost() {
        m_engine.setNick("me");
        m_clock.start();
    }

    // ---- set-up ---------------------------------------------------------
    RecordedPage& addPage(const QString& caption, int nickCount = 0) {
        m_pages.append(
            {QStringLiteral("TabSheet%1").arg(m_pages.size() + 11), caption, nickCount, {}});
        return m_pages.last();
    }
    void removePage(const QString& caption) {
        m_pages.removeIf([&](const RecordedPage& p) { return p.caption == caption; });
    }
    RecordedPage* page(const QString& caption) {
        for (RecordedPage& p : m_pages)
            if (p.caption == caption)
                return &p;
        return nullptr;
    }
    // Every write fails from now on (as with a broken connection).
    bool failWrites = false;

    // ---- what was recorded ----------------------------------------------
    QStringList sent;       // every line handed to writeLine, failed ones included
    QList<qint64> sentAt;   // milliseconds since the host was made, per line
    QStringList reconnects; // messages given to Reconnect
    QList<RecordedLog> logs;
    QStringList activeLines;
    QStringList anyPageLines; // addPageLine, as "<name>|<line>"

    // ---- ChatHost -------------------------------------------------------
    IrcSession& engine() override { return m_engine; }
    bool writeLine(const QString& line) override {
        sent.append(line);
        sentAt.append(m_clock.elapsed());
        if (failWrites) {
            Reconnect(QStringLiteral("Socket Error # 10053"));
            return false;
        }
        return true;
    }
    void Reconnect(const QString& message) override { reconnects.append(message); }
    void addActiveLine(const QString& displayLine) override { activeLines.append(displayLine); }
    void addPageLine(const QString& name, const QString& displayLine) override {
        anyPageLines.append(name + QLatin1Char('|') + displayLine);
    }
    QString activeCaption() const override {
        return m_pages.isEmpty() ? QString() : m_pages.first().caption;
    }
    QLineEdit* activeInputLine() override { return nullptr; }
    void IRCLogs(const QString& name, const QString& nick, const QString& text) override {
        logs.append({name, nick, text});
    }
    QStringList exactCaptionPages(const QString& caption) const override {
        QStringList names;
        for (const RecordedPage& p : m_pages)
            if (p.caption == caption)
                names.append(p.name);
        return names;
    }
    int pageNickCount(const QString& pageName) const override {
        for (const RecordedPage& p : m_pages)
            if (p.name == pageName)
                return p.nickCount;
        return 0;
    }
    void addNamedPageLine(const QString& pageName, const QString& displayLine) override {
        for (RecordedPage& p : m_pages)
            if (p.name == pageName)
                p.lines.append(displayLine);
    }

private:
    IrcSession m_engine;
    QElapsedTimer m_clock;
    QList<RecordedPage> m_pages;
};
