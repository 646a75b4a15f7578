/*
 * Plays an IRC server for one client at a time. acceptClient() takes a connection, readClient()
 * cuts its bytes into lines, records each one, lets answer() send the automatic replies and then
 * calls onLine. The registration flags and the buffer start afresh with each connection, while the
 * received lines, the last nick and the connection count carry on. Everything is driven by the
 * event loop, so a test has to serve events, as the waits do.
 */
#include "ScriptedIrcServer.h"

#include "platform/QtText.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

ScriptedIrcServer::ScriptedIrcServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedIrcServer::acceptClient);
}

ScriptedIrcServer::~ScriptedIrcServer() {
    stop();
}

bool ScriptedIrcServer::listen() {
    // Port 0 lets the system choose a free port; port() tells which one after this call.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedIrcServer::port() const {
    return m_server->serverPort();
}

void ScriptedIrcServer::stop() {
    m_server->close();
    dropClient();
}

QStringList ScriptedIrcServer::receivedStartingWith(const QString& prefix) const {
    QStringList out;
    for (const QString& line : m_received)
        if (line.startsWith(prefix))
            out.push_back(line);
    return out;
}

bool ScriptedIrcServer::waitForLine(const QString& prefix, int timeoutMs) {
    // The whole record is searched, so a line received before the call satisfies the wait at once.
    // Call clearReceived() first to wait for a new one.
    return QTest::qWaitFor([&] { return !receivedStartingWith(prefix).isEmpty(); }, timeoutMs);
}

bool ScriptedIrcServer::waitForClient(int timeoutMs) {
    return QTest::qWaitFor([&] { return hasClient(); }, timeoutMs);
}

bool ScriptedIrcServer::waitForNoClient(int timeoutMs) {
    return QTest::qWaitFor([&] { return !hasClient(); }, timeoutMs);
}

bool ScriptedIrcServer::hasClient() const {
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void ScriptedIrcServer::send(const QString& line) {
    sendRaw(brevlan::toCp1251(line) + "\r\n");
}

void ScriptedIrcServer::sendRaw(const QByteArray& bytes) {
    // Without a client the bytes are dropped, so scripted replies may be sent after it has gone.
    if (m_client) {
        m_client->write(bytes);
        m_client->flush();
    }
}

void ScriptedIrcServer::dropClient() {
    if (m_client) {
        QTcpSocket* client = m_client;
        m_client = nullptr;
        // abort() emits disconnected at once, so the handlers are cut off first. deleteLater() is
        // needed because onLine may call this from within the socket's own readyRead.
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
}

void ScriptedIrcServer::setReading(bool reading) {
    m_reading = reading;
    if (!m_client)
        return;
    if (!reading) {
        // Both buffers are made tiny: Qt stops reading once it holds one byte, the system's buffer
        // fills, and the client's further output backs up on its side.
        m_client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        m_client->setReadBufferSize(1);
    } else {
        m_client->setReadBufferSize(0);
        // Size 0 means no limit. Bytes that arrived during the pause may bring no new readyRead,
        // so they are read here, after m_reading has been set.
        readClient();
    }
}

void ScriptedIrcServer::acceptClient() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The newest connection wins. The buffer is cleared so that half a line from the previous
        // client is not joined to the first line of this one.
        dropClient();
        m_client = socket;
        m_buffer.clear();
        m_gotUser = false;
        m_welcomed = false;
        m_reading = true;
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedIrcServer::readClient);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_client == socket)
                m_client = nullptr;
            socket->deleteLater();
        });
    }
}

void ScriptedIrcServer::readClient() {
    if (!m_client || !m_reading)
        return;
    m_buffer += m_client->readAll();
    qsizetype end;
    // answer() or onLine may drop the client in this loop. The complete lines left in m_buffer are
    // still recorded, and replies to them go nowhere.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        QByteArray raw = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = brevlan::fromCp1251(raw);
        m_received.push_back(line);
        answer(line);
        if (onLine)
            onLine(line);
    }
}

void ScriptedIrcServer::answer(const QString& line) {
    const QString word = line.section(QLatin1Char(' '), 0, 0).toUpper();
    const QString arg = line.section(QLatin1Char(' '), 1, 1);
    const QString prefix = QLatin1Char(':') + serverName + QLatin1Char(' ');
    // After the welcome a NICK is a rename, echoed with the old nick in the prefix, so m_nick
    // changes only afterwards. Before the welcome it is just stored.
    if (word == u"NICK" && !arg.isEmpty()) {
        if (m_welcomed)
            send(QLatin1Char(':') + m_nick + QStringLiteral("!user@127.0.0.1 NICK :") + arg);
        m_nick = arg;
    } else if (word == u"USER") {
        m_gotUser = true;
    } else if (word == u"PING" && autoWelcome) {
        // "PING 123" is answered with ":irc.test PONG irc.test :123".
        send(prefix + QStringLiteral("PONG ") + serverName + QStringLiteral(" :") +
             line.section(QLatin1Char(' '), 1));
    } else if (word == u"JOIN" && autoJoin && m_welcomed) {
        // "JOIN #a,#b key" gets a full set of replies for #a and then for #b; the key is ignored.
        // The "@" in 353 makes the client an operator.
        for (const QString& channel : arg.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            send(QLatin1Char(':') + m_nick + QStringLiteral("!user@127.0.0.1 JOIN :") + channel);
            send(prefix + QStringLiteral("353 ") + m_nick + QStringLiteral(" = ") + channel +
                 QStringLiteral(" :@") + m_nick);
            send(prefix + QStringLiteral("366 ") + m_nick + QLatin1Char(' ') + channel +
                 QStringLiteral(" :End of /NAMES list."));
        }
    } else if (word == u"PART" && autoJoin && m_welcomed) {
        for (const QString& channel : arg.split(QLatin1Char(','), Qt::SkipEmptyParts))
            send(QLatin1Char(':') + m_nick + QStringLiteral("!user@127.0.0.1 PART ") + channel);
    }
    // Checked after every line, because NICK and USER may come in either order. "*" means that no
    // nick has been received yet, and m_welcomed keeps the greeting from being repeated.
    if (autoWelcome && m_gotUser && !m_welcomed && m_nick != u"*") {
        m_welcomed = true;
        send(prefix + QStringLiteral("001 ") + m_nick +
             QStringLiteral(" :Welcome to the test network ") + m_nick);
        send(prefix + QStringLiteral("251 ") + m_nick +
             QStringLiteral(" :There are 1 users on 1 servers"));
        send(prefix + QStringLiteral("255 ") + m_nick +
             QStringLiteral(" :I have 1 clients and 0 servers"));
    }
}
