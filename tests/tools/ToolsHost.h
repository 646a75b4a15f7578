// A main window stand-in for the tool windows' tests: a real engine over a
// transport that records every written line, a list of pages with the active
// one first, and records of display lines, logs and reconnects.
#pragma once

#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/ChatHost.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class RecordingTransport : public brevlan::Transport {
public:
    bool open = true;
    bool failWrites = false;
    QStringList lines;

    void connectToHost() override {}
    bool connected() const override { return open; }
    void writeLine(std::string_view line) override {
        if (!open)
            throw brevlan::TransportError("Not connected.");
        if (failWrites)
            throw brevlan::TransportError("Socket Error # 10053");
        lines.append(brevlan::fromUtf8(brevlan::safeLine(line)));
    }
    void disconnect() override { open = false; }
    std::string localAddress() const override { return "127.0.0.1"; }
};

struct ToolsLog {
    QString name, nick, text;
    bool operator==(const ToolsLog&) const = default;
};
inline void PrintTo(const ToolsLog& l, std::ostream* os) {
    *os << '{' << l.name.toStdString() << '|' << l.nick.toStdString() << '|' << l.text.toStdString()
        << '}';
}

class ToolsHost : public ChatHost {
public:
    // Registers as "me" with irc.example.net; the registration lines are
    // forgotten.
    ToolsHost() : m_engine(&transport) {
        m_engine.setSendLimiter(brevlan::SendLimiter(brevlan::SendLimits::unlimited()));
        transport.open = false;
        m_engine.setHost("irc.example.net");
        m_engine.setNick("me");
        m_engine.openLink();
        transport.open = true;
        transport.listener()->transportConnected();
        transport.lines.clear();
    }

    RecordingTransport transport;
    QString caption = QStringLiteral("#chan"); // the active page's caption
    QStringList activeLines;
    QStringList reconnects;
    QList<ToolsLog> logs;
    QString away;

    // ---- ChatHost -------------------------------------------------------
    IrcSession& engine() override { return m_engine; }
    bool writeLine(const QString& line) override {
        try {
            m_engine.writeLine(brevlan::toUtf8(line));
            return true;
        } catch (const brevlan::TransportError& e) {
            Reconnect(QString::fromUtf8(e.what()));
            return false;
        }
    }
    void Reconnect(const QString& message) override { reconnects.append(message); }
    void addActiveLine(const QString& displayLine) override { activeLines.append(displayLine); }
    void addPageLine(const QString&, const QString&) override {}
    QString activeCaption() const override { return caption; }
    QLineEdit* activeInputLine() override { return nullptr; }
    void IRCLogs(const QString& name, const QString& nick, const QString& text) override {
        logs.append({name, nick, text});
    }
    QString AwayMessage() const override { return away; }
    void setAwayMessage(const QString& text) override { away = text; }

private:
    IrcSession m_engine;
};

// ^C as it starts a display line.
inline QString colourLine(const QString& rest) {
    return QChar(0x03) + rest;
}
