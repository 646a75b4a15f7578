// A small IRC server on loopback for window tests: it records every line a
// client sends, answers registration and joins the way a real server does
// (when asked to), and sends whatever lines a test scripts. Lines travel in
// windows-1251 like the real wire.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QTcpServer;
class QTcpSocket;

class ScriptedIrcServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedIrcServer(QObject* parent = nullptr);
    ~ScriptedIrcServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const;
    // Stops listening (new connections are refused) and drops the client.
    void stop();

    // Answer NICK/USER with 001, 251 and 255 (the greeting), PING with PONG
    // JOIN with the join echo, 353 and 366, and PART with its echo. On by
    // default.
    bool autoWelcome = true;
    bool autoJoin = true;
    // The server's name in prefixes.
    QString serverName = QStringLiteral("irc.test");

    // Every line received from any client, in order, without CR LF.
    const QStringList& received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // Lines received that start with prefix.
    QStringList receivedStartingWith(const QString& prefix) const;
    // Waits (serving events) until a line starting with prefix has been
    // received, at most timeoutMs.
    bool waitForLine(const QString& prefix, int timeoutMs = 5000);
    // Waits until a client is connected / has gone.
    bool waitForClient(int timeoutMs = 5000);
    bool waitForNoClient(int timeoutMs = 5000);

    bool hasClient() const;
    int connectionCount() const { return m_connections; }
    // The nick of the last NICK line received.
    const QString& clientNick() const { return m_nick; }

    // Sends one line (CR LF added) to the client.
    void send(const QString& line);
    void sendRaw(const QByteArray& bytes);
    // Closes the client's connection from the server side.
    void dropClient();
    // Stops taking what the client sends, as a hung server does: the bytes
    // stay in the client's buffers (the server's own receive buffer is made
    // small). true reads again.
    void setReading(bool reading);

    // Called for every received line after the automatic answers.
    std::function<void(const QString& line)> onLine;

private:
    void acceptClient();
    void readClient();
    void answer(const QString& line);

    QTcpServer* m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    QStringList m_received;
    QString m_nick = QStringLiteral("*");
    bool m_gotUser = false;
    bool m_welcomed = false;
    bool m_reading = true;
    int m_connections = 0;
};
