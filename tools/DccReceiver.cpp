/*
 * Receives one file over TCP as a sequence of socket and timer signals. start() resets the
 * counters and connects; the file is opened once the connection is up, and chunks are written
 * until the offered size is reached. Then the sender's close or a grace timer ends the receive.
 * m_running gates the handlers: finish() clears it before it closes anything, so the first event
 * to end the receive decides the outcome. abort() clears it too, but reports nothing.
 */
#include "tools/DccReceiver.h"

namespace {
constexpr int kConnectTimeoutMs = 30000;
constexpr int kCloseGraceMs = 3000;
} // namespace

DccReceiver::DccReceiver(QObject* parent) : QObject(parent) {
    m_socket.setObjectName(QStringLiteral("IdTCPClient_Send"));
    // The socket is both a member and a child, so it can be found by name. Members are destroyed
    // before the QObject base deletes its children, so it is not deleted twice.
    m_socket.setParent(this);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectTimeoutMs);
    m_closeGrace.setSingleShot(true);
    m_closeGrace.setInterval(kCloseGraceMs);

    connect(&m_socket, &QTcpSocket::connected, this, &DccReceiver::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &DccReceiver::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &DccReceiver::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &DccReceiver::onError);
    // Status texts are shown only while a receive runs: the outcome, once
    // reported, stays the last word.
    connect(&m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (!m_running)
            return;
        const QString peer =
            m_socket.peerName().isEmpty() ? m_socket.peerAddress().toString() : m_socket.peerName();
        switch (s) {
        case QAbstractSocket::HostLookupState:
            emit status(QStringLiteral("Resolving hostname %1.").arg(peer));
            break;
        case QAbstractSocket::ConnectingState:
            emit status(QStringLiteral("Connecting to %1.").arg(peer));
            break;
        case QAbstractSocket::ConnectedState:
            emit status(QStringLiteral("Connected."));
            break;
        case QAbstractSocket::ClosingState:
            emit status(QStringLiteral("Disconnecting."));
            break;
        case QAbstractSocket::UnconnectedState:
            emit status(QStringLiteral("Disconnected."));
            break;
        default:
            break;
        }
    });
    connect(&m_connectTimer, &QTimer::timeout, this, &DccReceiver::onConnectTimeout);
    connect(&m_closeGrace, &QTimer::timeout, this, [this] {
        // The whole file is here but the sender keeps the line open.
        if (m_running && m_received == m_size)
            finish({});
    });
}

DccReceiver::~DccReceiver() {
    m_running = false;
    // Cut the signals first: abort() changes the socket's state and would otherwise call handlers
    // on an object being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
    m_file.close();
}

void DccReceiver::start(const QHostAddress& address, quint16 port, const QString& path,
                        qint64 size) {
    abort();
    m_size = size;
    m_received = 0;
    m_file.setFileName(path);
    // Set before connecting, because the lookup and connecting states are reported only while this
    // is true.
    m_running = true;
    m_connectTimer.start();
    m_socket.connectToHost(address, port);
}

void DccReceiver::abort() {
    m_running = false;
    m_connectTimer.stop();
    m_closeGrace.stop();
    closeSocket();
    m_file.close();
}

// A socket still resolving or connecting only notes disconnectFromHost() and keeps its state, so
// abort() forces it. The next connectToHost() needs an unconnected socket.
void DccReceiver::closeSocket() {
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.abort();
    }
}

void DccReceiver::onConnected() {
    m_connectTimer.stop();
    if (!m_running)
        return;
    // Opening truncates, so an existing file of that name survives when the sender cannot be
    // reached.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        finish(QStringLiteral("не удалось создать файл %1: %2")
                   .arg(m_file.fileName(), m_file.errorString()));
        return;
    }
    emit progress(0);
    // With an offer of 0 bytes no chunk will start the grace timer, so it starts here.
    if (m_size == 0)
        m_closeGrace.start();
    // onReadyRead() leaves data in the socket while the file is closed; fetch what came early, as
    // no further signal may follow for it.
    if (m_socket.bytesAvailable() > 0)
        onReadyRead();
}

void DccReceiver::onReadyRead() {
    if (!m_running || !m_file.isOpen())
        return;
    const QByteArray chunk = m_socket.readAll();
    if (chunk.isEmpty())
        return;
    // With 900 of 1000 bytes received and a chunk of 150, room and take are 100: those are
    // written, then the 50 left over end the receive as failed.
    const qint64 room = m_size - m_received;
    const qint64 take = qMin<qint64>(room, chunk.size());
    if (take > 0) {
        if (m_file.write(chunk.constData(), take) != take) {
            finish(QStringLiteral("ошибка записи в файл %1: %2")
                       .arg(m_file.fileName(), m_file.errorString()));
            return;
        }
        m_received += take;
        emit progress(m_received);
    }
    if (chunk.size() > take) {
        finish(QStringLiteral("отправитель прислал больше %1 байт, чем предложил; "
                              "сохранены первые %1 байт")
                   .arg(m_size));
        return;
    }
    // Reaching the size is not yet success: surplus bytes arriving before the close or the timeout
    // still make it fail.
    if (m_received == m_size) {
        m_file.flush();
        m_closeGrace.start();
    }
}

void DccReceiver::onDisconnected() {
    if (!m_running)
        return;
    // The last bytes may still be buffered at the close. Reading them can itself end the receive,
    // hence the second m_running test.
    if (m_socket.bytesAvailable() > 0)
        onReadyRead();
    if (!m_running)
        return;
    if (!m_file.isOpen()) {
        finish(QStringLiteral("отправитель закрыл соединение"));
        return;
    }
    if (m_received < m_size) {
        finish(QStringLiteral("передача прервана: получено %1 из %2 байт, "
                              "полученная часть сохранена")
                   .arg(m_received)
                   .arg(m_size));
        return;
    }
    finish({});
}

void DccReceiver::onError(QAbstractSocket::SocketError error) {
    // The sender's close is the normal end; disconnected() decides.
    if (error == QAbstractSocket::RemoteHostClosedError || !m_running)
        return;
    const QString text = m_socket.errorString();
    // An open file means the connection had been made, so byte counts are worth reporting.
    if (m_file.isOpen())
        finish(QStringLiteral("%1; получено %2 из %3 байт, полученная часть сохранена")
                   .arg(text)
                   .arg(m_received)
                   .arg(m_size));
    else
        finish(text);
}

void DccReceiver::onConnectTimeout() {
    if (m_running && m_socket.state() != QAbstractSocket::ConnectedState)
        finish(QStringLiteral("Connection timed out."));
}

// Ends the receive: the connection goes first (its status texts), then the
// file, then the outcome.
void DccReceiver::finish(const QString& reason) {
    if (!m_running)
        return;
    // Cleared before closeSocket(), which can emit disconnected() at once and would re-enter
    // through onDisconnected().
    m_running = false;
    m_connectTimer.stop();
    m_closeGrace.stop();
    closeSocket();
    QString error = reason;
    // A write the disk refused may only show when the buffer goes out.
    if (m_file.isOpen() && !m_file.flush() && error.isEmpty())
        error = QStringLiteral("ошибка записи в файл %1: %2")
                    .arg(m_file.fileName(), m_file.errorString());
    // Closed before the outcome is emitted, so a slot can already open or move the file.
    m_file.close();
    if (error.isEmpty())
        emit completed();
    else
        emit failed(error);
}
