// A transport driven by the test: it records what the engine writes and
// plays the server's side (connect outcome, received lines, close).
#pragma once

#include "engine/Transport.h"

#include <string>
#include <utility>
#include <vector>

namespace brevlan::test {

class ScriptedTransport : public Transport {
public:
    // Lines written, as they went on the wire without CR LF.
    std::vector<std::string> written;
    // Every byte written, CR LF included.
    std::string wire;
    std::vector<std::pair<TransportStatus, std::string>> statuses;
    bool connectPending = false;
    int connectCalls = 0;
    bool failWrites = false;
    std::string local = "192.168.1.10";
    // What the transport reports as written but not yet taken by the peer.
    std::size_t unsent = 0;

    void connectToHost() override {
        m_open = false;
        connectPending = true;
        ++connectCalls;
        status(TransportStatus::Resolving, status::resolving(host()));
    }
    // The server accepts the pending connect.
    void accept() {
        connectPending = false;
        status(TransportStatus::Connecting, status::connecting("10.0.0.1"));
        m_open = true;
        status(TransportStatus::Connected, status::kConnected);
        if (m_listener)
            m_listener->transportConnected();
    }
    // The pending connect fails with message.
    void refuse(const std::string& message) {
        connectPending = false;
        if (m_listener)
            m_listener->transportConnectFailed(message);
    }
    bool connected() const override { return m_open; }
    void writeLine(std::string_view line) override {
        if (!m_open)
            throw TransportError("Not connected.");
        if (failWrites)
            throw TransportError("Broken pipe");
        const std::string safe = safeLine(line);
        written.push_back(safe);
        wire += safe + "\r\n";
    }
    void disconnect() override {
        status(TransportStatus::Disconnecting, status::kDisconnecting);
        m_open = false;
        connectPending = false;
        if (m_listener)
            m_listener->transportDisconnected();
        status(TransportStatus::Disconnected, status::kDisconnected);
    }
    std::string localAddress() const override { return local; }
    std::size_t unsentBytes() const override { return unsent; }

    // The server sends one line (without CR LF).
    void receive(const std::string& line) {
        if (m_listener)
            m_listener->transportLine(line);
    }
    // The server closes the connection.
    void serverCloses() { disconnect(); }
    void lineTooLong() {
        if (m_listener)
            m_listener->transportLineTooLong();
    }
    // Lines written since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(written);
        return out;
    }

private:
    void status(TransportStatus s, const std::string& text) {
        statuses.emplace_back(s, text);
        if (m_listener)
            m_listener->transportStatus(s, text);
    }
    bool m_open = false;
};

} // namespace brevlan::test
