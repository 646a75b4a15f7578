#include "platform/QtTransport.h"

#include "platform/CertificateCheck.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSslSocket>
#include <algorithm>

namespace brevlan {

QtTransport::QtTransport(QObject* parent) : QObject(parent) {
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // (A refused certificate is being reported already.)
        if (m_connecting && !m_refusing)
            fail(QStringLiteral("Connection timed out"));
    });
}

QtTransport::~QtTransport() {
    dropConnection();
}

void QtTransport::notify(const std::function<void(TransportListener&)>& call) {
    if (!m_listener)
        return;
    try {
        call(*m_listener);
    } catch (...) {
        // A handler failed (for example a write to a broken connection):
        // close the connection so the window sees it.
        if (m_open || m_connecting) {
            try {
                disconnect();
            } catch (...) {
            }
        }
    }
}

// Forgets the current connection or attempt without notifications.
void QtTransport::dropConnection() {
    ++m_generation;
    m_timeout.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    if (m_socket) {
        QTcpSocket* socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        // Lines already written (a QUIT) still leave before the socket closes.
        socket->flush();
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        else
            socket->deleteLater();
        QTimer::singleShot(5000, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
    m_connecting = false;
    m_open = false;
    m_discarding = false;
    m_peerClosed = false;
    m_continuePending = false;
    m_refusing = false;
    m_buffer.clear();
}

void QtTransport::connectToHost() {
    dropConnection();
    m_connecting = true;
    const unsigned generation = m_generation;
    notify([&](TransportListener& l) {
        l.transportStatus(TransportStatus::Resolving, status::resolving(host()));
    });
    if (generation != m_generation)
        return;
    m_timeout.start(m_connectTimeoutMs);
    m_lookupId = QHostInfo::lookupHost(
        QString::fromStdString(host()), this,
        [this, generation](const QHostInfo& info) { lookedUp(info, generation); });
}

void QtTransport::lookedUp(const QHostInfo& info, unsigned generation) {
    if (generation != m_generation)
        return;
    m_lookupId = -1;
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        fail(info.errorString());
        return;
    }
    QHostAddress address = addresses.first();
    for (const QHostAddress& a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a;
            break;
        }
    }
    notify([&](TransportListener& l) {
        l.transportStatus(TransportStatus::Connecting,
                          status::connecting(address.toString().toStdString()));
    });
    if (generation != m_generation)
        return;
    QTcpSocket* socket = makeSocket(generation);
    if (!socket)
        return;
    m_socket = socket;
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, generation] { socketError(generation); });
    socket->setReadBufferSize(kReadBytes);
    connect(socket, &QTcpSocket::readyRead, this,
            [this, generation] { readAvailable(generation); });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, generation] { socketClosed(generation); });
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        // The address is the one resolved above; the name checked against
        // the certificate (and sent for virtual hosting) is the host's.
        tls->connectToHostEncrypted(address.toString(), quint16(port()),
                                    QString::fromStdString(host()));
    } else {
        socket->connectToHost(address, quint16(port()));
    }
}

// A plain socket, or one for TLS when that is switched on; null (after
// reporting the failure) when the client certificate cannot be used.
QTcpSocket* QtTransport::makeSocket(unsigned generation) {
    if (!tls().enabled) {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this,
                [this, generation] { socketConnected(generation); });
        return socket;
    }
    if (!QSslSocket::supportsSsl()) {
        fail(QStringLiteral("TLS недоступен: нет библиотеки TLS"));
        return nullptr;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!tls().clientCertificate.empty()) {
        QString error;
        if (!loadClientCertificate(QString::fromStdString(tls().clientCertificate), config,
                                   &error)) {
            fail(error);
            return nullptr;
        }
    }
    auto* socket = new QSslSocket(this);
    socket->setSslConfiguration(config);
    connect(socket, &QSslSocket::encrypted, this,
            [this, generation] { socketConnected(generation); });
    connect(socket, &QSslSocket::sslErrors, this,
            [this, generation](const QList<QSslError>& errors) { tlsErrors(errors, generation); });
    return socket;
}

// The server's certificate failed a check: go on only when the user trusts
// this very certificate.
void QtTransport::tlsErrors(const QList<QSslError>& errors, unsigned generation) {
    auto* socket = qobject_cast<QSslSocket*>(m_socket.data());
    if (generation != m_generation || !socket)
        return;
    const QSslCertificate certificate = socket->peerCertificate();
    const std::string fingerprint = certificateFingerprint(certificate).toStdString();
    const auto& trusted = tls().trustedFingerprints;
    if (!certificate.isNull() &&
        std::find(trusted.begin(), trusted.end(), fingerprint) != trusted.end()) {
        socket->ignoreSslErrors(errors);
        return;
    }
    // The handshake stops when this returns and the socket reports its end;
    // the refusal is told once, after that.
    m_refusing = true;
    const CertificateReport report =
        certificateReport(certificate, errors, QString::fromStdString(host()), port());
    QTimer::singleShot(0, this, [this, generation, report] {
        if (generation == m_generation)
            rejectCertificate(report);
    });
}

void QtTransport::rejectCertificate(const CertificateReport& report) {
    dropConnection();
    if (onCertificateRejected) {
        onCertificateRejected(report);
        return;
    }
    std::string message = "Сертификат сервера не прошёл проверку";
    for (const std::string& error : report.errors)
        message += "; " + error;
    notify([&](TransportListener& l) { l.transportConnectFailed(message); });
}

void QtTransport::socketConnected(unsigned generation) {
    if (generation != m_generation)
        return;
    m_timeout.stop();
    m_connecting = false;
    m_open = true;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    notify([](TransportListener& l) {
        l.transportStatus(TransportStatus::Connected, status::kConnected);
    });
    if (generation != m_generation)
        return;
    notify([](TransportListener& l) { l.transportConnected(); });
    // Lines may have arrived while the handlers ran.
    if (generation == m_generation && m_socket && m_socket->bytesAvailable() > 0)
        readAvailable(generation);
}

void QtTransport::socketError(unsigned generation) {
    if (generation != m_generation || !m_socket || m_refusing)
        return;
    if (m_connecting) {
        fail(m_socket->errorString());
        return;
    }
    // Errors on an open connection end in the disconnected signal.
}

void QtTransport::fail(const QString& message) {
    dropConnection();
    notify([&](TransportListener& l) { l.transportConnectFailed(message.toStdString()); });
}

void QtTransport::readAvailable(unsigned generation) {
    if (generation != m_generation || !m_socket || !m_open)
        return;
    // While a burst is being handed over in slices, the rest is taken in
    // when its last slice is done.
    if (m_continuePending)
        return;
    readMore(generation);
}

void QtTransport::readMore(unsigned generation) {
    if (m_socket)
        m_buffer += m_socket->read(qMax<qint64>(1, kReadBytes - m_buffer.size()));
    processBuffer(generation);
}

// Hands over the complete lines in the buffer. A long burst is handed over in
// slices of about kSliceMs, the rest after the event loop has had its turn,
// so the window keeps painting; the order of lines never changes.
void QtTransport::processBuffer(unsigned generation) {
    QElapsedTimer clock;
    clock.start();
    qsizetype start = 0;
    int count = 0;
    bool yielded = false;
    while (generation == m_generation) {
        if (++count % 32 == 0 && clock.elapsed() >= kSliceMs) {
            yielded = true;
            break;
        }
        qsizetype lf = m_buffer.indexOf('\n', start);
        if (lf < 0 && m_open && m_socket && m_socket->bytesAvailable() > 0 &&
            std::size_t(m_buffer.size() - start) <= kMaxLineBytes) {
            // The slice goes on with the next piece the socket holds.
            m_buffer.remove(0, start);
            start = 0;
            m_buffer += m_socket->read(kReadBytes - m_buffer.size());
            lf = m_buffer.indexOf('\n', start);
        }
        if (lf < 0)
            break;
        qsizetype end = lf;
        if (end > start && m_buffer.at(end - 1) == '\r')
            --end;
        const bool discarding = m_discarding;
        m_discarding = false;
        const QByteArray line = m_buffer.mid(start, end - start);
        start = lf + 1;
        if (discarding)
            continue; // the end of a line already reported as too long
        if (std::size_t(line.size()) > kMaxLineBytes) {
            notify([](TransportListener& l) { l.transportLineTooLong(); });
            continue;
        }
        deliver(line, generation);
    }
    if (generation != m_generation)
        return;
    m_buffer.remove(0, start);
    if (yielded) {
        if (!m_continuePending) {
            m_continuePending = true;
            QTimer::singleShot(0, this, [this, generation] {
                if (generation != m_generation)
                    return;
                m_continuePending = false;
                processBuffer(generation);
            });
        }
        return;
    }
    if (m_open && m_socket && m_socket->bytesAvailable() > 0 && !m_continuePending) {
        // More waits in the socket: the next piece after the event loop's turn.
        m_continuePending = true;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation)
                return;
            m_continuePending = false;
            readMore(generation);
        });
    }
    if (!m_discarding && std::size_t(m_buffer.size()) > kMaxLineBytes + 1) {
        // No LF within the limit: drop what came so far and the rest of the
        // line when it arrives.
        m_buffer.clear();
        m_discarding = true;
        notify([](TransportListener& l) { l.transportLineTooLong(); });
    } else if (m_discarding) {
        m_buffer.clear();
    }
    if (generation == m_generation && m_peerClosed)
        finishClose();
}

void QtTransport::deliver(const QByteArray& line, unsigned generation) {
    if (line.isEmpty() || generation != m_generation)
        return;
    // A CR left inside a line is never part of IRC text; shown or logged it
    // would start a line of its own that looks like another sender's.
    const std::string text =
        m_codec.decode(line.contains('\r') ? QByteArray(line).replace('\r', ' ') : line);
    notify([&](TransportListener& l) { l.transportLine(text); });
}

// The server closed the connection: the lines that arrived before the close
// are handled first; an unterminated remainder is dropped.
void QtTransport::socketClosed(unsigned generation) {
    if (generation != m_generation || m_refusing)
        return;
    if (m_connecting) {
        fail(m_socket ? m_socket->errorString() : QStringLiteral("Connection closed"));
        return;
    }
    if (m_socket && m_socket->bytesAvailable() > 0)
        m_buffer += m_socket->readAll();
    m_peerClosed = true;
    if (!m_continuePending)
        processBuffer(generation);
}

void QtTransport::finishClose() {
    notify([](TransportListener& l) {
        l.transportStatus(TransportStatus::Disconnecting, status::kDisconnecting);
    });
    dropConnection();
    closed();
}

void QtTransport::closed() {
    notify([](TransportListener& l) { l.transportDisconnected(); });
    notify([](TransportListener& l) {
        l.transportStatus(TransportStatus::Disconnected, status::kDisconnected);
    });
}

bool QtTransport::connected() const {
    return m_open && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void QtTransport::writeLine(std::string_view line) {
    if (!connected())
        throw TransportError("Not connected.");
    QByteArray bytes = m_codec.encode(safeLine(line));
    bytes += "\r\n";
    if (m_socket->write(bytes) != bytes.size())
        throw TransportError(m_socket->errorString().toStdString());
}

void QtTransport::disconnect() {
    notify([](TransportListener& l) {
        l.transportStatus(TransportStatus::Disconnecting, status::kDisconnecting);
    });
    dropConnection();
    closed();
}

bool QtTransport::secure() const {
    const auto* socket = qobject_cast<const QSslSocket*>(m_socket.data());
    return connected() && socket && socket->isEncrypted();
}

// What the socket still holds because the peer has not taken it; the
// kernel's own buffer is not counted.
std::size_t QtTransport::unsentBytes() const {
    return m_socket ? std::size_t(std::max<qint64>(0, m_socket->bytesToWrite())) : 0;
}

std::string QtTransport::localAddress() const {
    QString text = QStringLiteral("127.0.0.1");
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        text = m_socket->localAddress().toString();
    } else {
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
                text = a.toString();
                break;
            }
        }
    }
    // The address is a middle parameter of the USER line, where a leading ':'
    // (as in "::1") would start the trailing one: write it as "0::1".
    if (text.startsWith(QLatin1Char(':')))
        text.prepend(QLatin1Char('0'));
    return text.toStdString();
}

} // namespace brevlan
