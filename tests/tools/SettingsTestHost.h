// A main window stand-in for the tool windows' tests: a real engine without a
// connection, the red lines it was asked to show, and the server combo box.
#pragma once

#include "engine/IdIRC.h"
#include "view/ChatHost.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>

class SettingsTestHost : public ChatHost {
public:
    explicit SettingsTestHost(brevlan::Transport* transport = nullptr) : m_engine(transport) {
        server = new QComboBox(&window);
        server->setObjectName(QStringLiteral("Irc_Server_Address_ComboBox"));
        server->setEditable(true);
    }

    TIdIRC& engine() override { return m_engine; }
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

    QWidget window;                 // the main window: parent of the tool windows
    QComboBox* server = nullptr;    // Irc_Server_Address_ComboBox
    QString caption;
    QStringList written, reconnects, activeLines;

private:
    TIdIRC m_engine;
};
