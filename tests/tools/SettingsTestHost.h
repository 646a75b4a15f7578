// A main window stand-in for the tool windows' tests: a real engine without a
// connection, the red lines it was asked to show, and the server combo box.
#pragma once

#include "engine/IrcSession.h"
#include "view/ChatHost.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

// A connection that records the lines written to it; writes fail once
// failAfter lines have been written (never when negative).
class RecordingTransport : public brevlan::Transport {
public:
    void connectToHost() override { open = true; }
    bool connected() const override { return open; }
    void writeLine(std::string_view line) override {
        if (!open)
            throw brevlan::TransportError("Not connected.");
        if (failAfter >= 0 && int(lines.size()) >= failAfter)
            throw brevlan::TransportError("Socket Error # 10054 Connection reset by peer.");
        lines.emplace_back(line);
    }
    void disconnect() override { open = false; }
    std::string localAddress() const override { return "127.0.0.1"; }

    bool open = false;
    int failAfter = -1;
    std::vector<std::string> lines;
};

class SettingsTestHost : public ChatHost {
public:
    explicit SettingsTestHost(brevlan::Transport* transport = nullptr) : m_engine(transport) {
        server = new QComboBox(&window);
        server->setObjectName(QStringLiteral("Irc_Server_Address_ComboBox"));
        server->setEditable(true);
    }

    IrcSession& engine() override { return m_engine; }
    bool writeLine(const QString& line) override {
        written.append(line);
        return true;
    }
    void Reconnect(const QString& message) override { reconnects.append(message); }
    void addActiveLine(const QString& displayLine) override { activeLines.append(displayLine); }
    void addPageLine(const QString&, const QString&) override {}
    QString activeCaption() const override { return caption; }
    QLineEdit* activeInputLine() override { return nullptr; }
    void IRCLogs(const QString&, const QString&, const QString&) override {}
    QString serverAddress() const override { return server->currentText(); }

    QWidget window;              // the main window: parent of the tool windows
    QComboBox* server = nullptr; // Irc_Server_Address_ComboBox
    QString caption;
    QStringList written, reconnects, activeLines;

private:
    IrcSession m_engine;
};
