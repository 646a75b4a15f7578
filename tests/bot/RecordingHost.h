// A main window stand-in for the bot's tests: it records every line written
// to the server, every display line and every log line, and holds a few
// pages (name, caption, nick-list size) that the test sets up.
#pragma once

#include "bot/BotRules.h"
#include "view/ConnectionState.h"
#include "view/LineSender.h"
#include "view/LogAppender.h"
#include "view/PageDirectory.h"
#include "view/PageWriter.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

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

class RecordingHost : public brevlan::LineSender,
                      public brevlan::ConnectionState,
                      public brevlan::PageDirectory,
                      public brevlan::PageWriter,
                      public brevlan::LogAppender {
public:
    RecordingHost() { m_clock.start(); }

    // What the bot is given.
    BotServices services() { return {*this, *this, *this, *this, *this}; }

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
    // Called with every line handed to send (another user's view of it).
    std::function<void(const QString& line)> onSent;

    // ---- what was recorded ----------------------------------------------
    QStringList sent;                 // every line handed to send, failed ones included
    QList<qint64> sentAt;             // milliseconds since the host was made, per line
    QList<brevlan::SendKind> origins; // per line
    QStringList reconnects;           // messages given to Reconnect
    QList<RecordedLog> logs;
    QStringList activeLines;

    // ---- the interfaces -------------------------------------------------
    bool send(const std::string& bytes, brevlan::SendKind origin) override {
        const QString line = QString::fromStdString(bytes);
        sent.append(line);
        sentAt.append(m_clock.elapsed());
        origins.append(origin);
        if (onSent)
            onSent(line);
        if (failWrites) {
            reconnects.append(QStringLiteral("Socket Error # 10053"));
            return false;
        }
        return true;
    }
    bool isConnected() const override { return true; }
    QString ownNick() const override { return QStringLiteral("me"); }
    QString serverHost() const override { return QStringLiteral("irc.example.net"); }
    void addActiveLine(const QString& displayLine) override { activeLines.append(displayLine); }
    QString activeCaption() const override {
        return m_pages.isEmpty() ? QString() : m_pages.first().caption;
    }
    void appendLog(const QString& name, const QString& nick, const QString& text) override {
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
    void addPrivateLine(const QString& nick, const QString& displayLine) override {
        for (RecordedPage& p : m_pages)
            if (p.caption == nick)
                p.lines.append(displayLine);
    }

private:
    QElapsedTimer m_clock;
    QList<RecordedPage> m_pages;
};
