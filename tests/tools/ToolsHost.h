// A main window stand-in for the tool windows' tests: a real engine over a
// transport that records every written line, a list of pages with the active
// one first, and records of display lines, logs and reconnects.
#pragma once

#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/CommandsDialog.h"
#include "tools/Favorites.h"
#include "view/ChannelJoiner.h"
#include "view/ConnectionRecovery.h"
#include "view/ConnectionState.h"
#include "view/LineSender.h"
#include "view/LogAppender.h"
#include "view/PageDirectory.h"
#include "view/PageWriter.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <string>

// GoogleTest finds this by the argument's namespace, here the global one, so a failed comparison
// prints readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Takes the place of a socket. A test sets open and failWrites to decide how the next write ends,
// then reads lines. connectToHost() leaves open as it is, so a connection comes up only when the
// test sets it.
class RecordingTransport : public brevlan::Transport {
public:
    bool open = true;
    bool failWrites = false;
    QStringList lines;

    void connectToHost() override {}
    bool connected() const override { return open; }
    void writeLine(std::string_view line) override {
        // A closed link is reported before failWrites is looked at. Both throw before the append,
        // so lines holds only what was written.
        if (!open)
            throw brevlan::TransportError("Not connected.");
        if (failWrites)
            throw brevlan::TransportError("Socket Error # 10053");
        lines.append(brevlan::fromUtf8(brevlan::safeLine(line)));
    }
    void disconnect() override { open = false; }
    std::string localAddress() const override { return "127.0.0.1"; }
};

// The defaulted comparison lets a test compare a whole QList of these records.
struct ToolsLog {
    QString name, nick, text;
    bool operator==(const ToolsLog&) const = default;
};
inline void PrintTo(const ToolsLog& l, std::ostream* os) {
    *os << '{' << l.name.toStdString() << '|' << l.nick.toStdString() << '|' << l.text.toStdString()
        << '}';
}

// One object implements all the interfaces, so the service structs below are filled with
// references to it and must not outlive it.
class ToolsHost : public brevlan::LineSender,
                  public brevlan::ConnectionState,
                  public brevlan::ChannelJoiner,
                  public brevlan::ConnectionRecovery,
                  public brevlan::PageWriter,
                  public brevlan::PageDirectory,
                  public brevlan::LogAppender {
public:
    // Registers as "me" with irc.example.net; the registration lines are
    // forgotten.
    ToolsHost() : m_engine(&transport) {
        // Tests compare the written lines right after an action, so no line may be held back.
        m_engine.setSendLimiter(brevlan::SendLimiter(brevlan::SendLimits::unlimited()));
        // Plays a connection that comes up later: the link is closed while openLink() runs, then
        // opened by hand. open must be true before transportConnected(), because the registration
        // lines it writes would otherwise throw.
        transport.open = false;
        m_engine.setHost("irc.example.net");
        m_engine.setNick("me");
        m_engine.openLink();
        transport.open = true;
        transport.listener()->transportConnected();
        transport.lines.clear();
    }

    // Declared before m_engine, so it is built first and destroyed last; the engine holds a
    // pointer to it.
    RecordingTransport transport;
    QString caption = QStringLiteral("#chan"); // the active page's caption
    QStringList activeLines;
    QStringList reconnects;
    QList<ToolsLog> logs;
    QList<brevlan::SendKind> origins; // of every line handed to send

    IrcSession& engine() { return m_engine; }

    // What each tool is given.
    CommandsServices commands() { return {*this, *this, *this, *this, *this, *this, *this}; }
    ChannelPropertiesServices channelProperties() { return {*this, *this, *this, *this}; }
    brevlan::FavoriteJoining favorites() { return {*this, *this, *this}; }

    bool send(const std::string& line, brevlan::SendKind origin) override {
        // Recorded before the checks, so an empty or failed line leaves an entry too.
        origins.append(origin);
        if (line.empty())
            return false;
        try {
            m_engine.writeLine(line, origin);
            return true;
        } catch (const brevlan::TransportError& e) {
            // A transport failure becomes a reconnect entry and a false result, and the caller
            // carries on. Other exceptions pass through.
            reconnect(QString::fromUtf8(e.what()));
            return false;
        }
    }
    bool isConnected() const override { return m_engine.connected(); }
    QString ownNick() const override { return brevlan::fromUtf8(m_engine.nick()); }
    QString serverHost() const override { return brevlan::fromUtf8(m_engine.host()); }
    void joinChannel(const QString& channel, const QString& key = {}) override {
        // Goes to the engine directly, past send(): origins gets no entry and a TransportError
        // reaches the caller.
        m_engine.joinChannel(brevlan::toUtf8(channel), brevlan::toUtf8(key));
    }
    void partChannel(const QString& channel) override {
        m_engine.partChannel(brevlan::toUtf8(channel));
    }
    // Only records the message. The transport stays as it was, so with failWrites set the next
    // line fails as well.
    void reconnect(const QString& message) override { reconnects.append(message); }
    void addActiveLine(const QString& displayLine) override { activeLines.append(displayLine); }
    void addNamedPageLine(const QString&, const QString&) override {}
    QString activeCaption() const override { return caption; }
    // This and the count below answer as if no such page were open.
    QStringList exactCaptionPages(const QString&) const override { return {}; }
    int pageNickCount(const QString&) const override { return 0; }
    void appendLog(const QString& name, const QString& nick, const QString& text) override {
        logs.append({name, nick, text});
    }

private:
    IrcSession m_engine;
};

// ^C as it starts a display line.
inline QString colourLine(const QString& rest) {
    // The digits at the start of rest act as the colour number: "4text" becomes ^C4text.
    return QChar(0x03) + rest;
}
