// A main window stand-in for the tool windows' tests: a real engine without a
// connection, the red lines it was asked to show, and a window to parent the
// tool windows.
#pragma once

#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "tools/Favorites.h"
#include "view/ChannelJoiner.h"
#include "view/ConnectionState.h"
#include "view/PageWriter.h"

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

class SettingsTestHost : public brevlan::ConnectionState,
                         public brevlan::ChannelJoiner,
                         public brevlan::PageWriter {
public:
    explicit SettingsTestHost(brevlan::Transport* transport = nullptr) : m_engine(transport) {
        m_engine.setSendLimiter(brevlan::SendLimiter(brevlan::SendLimits::unlimited()));
    }

    IrcSession& engine() { return m_engine; }
    brevlan::FavoriteJoining favorites() { return {*this, *this, *this}; }

    bool isConnected() const override { return m_engine.connected(); }
    QString ownNick() const override { return brevlan::fromUtf8(m_engine.nick()); }
    QString serverHost() const override { return brevlan::fromUtf8(m_engine.host()); }
    void joinChannel(const QString& channel, const QString& key = {}) override {
        m_engine.joinChannel(brevlan::toUtf8(channel), brevlan::toUtf8(key));
    }
    void partChannel(const QString& channel) override {
        m_engine.partChannel(brevlan::toUtf8(channel));
    }
    void addActiveLine(const QString& displayLine) override { activeLines.append(displayLine); }
    void addNamedPageLine(const QString&, const QString&) override {}
    void addPrivateLine(const QString&, const QString&) override {}

    QWidget window; // the main window: parent of the tool windows
    QStringList activeLines;

private:
    IrcSession m_engine;
};
