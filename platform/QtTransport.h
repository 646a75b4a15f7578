// The IRC connection over QTcpSocket, on the GUI thread.
//
// Connecting resolves the host (QHostInfo) and connects without blocking;
// progress and the outcome reach the listener from the event loop. Received
// bytes are cut into lines at LF (a CR before it removed), decoded by the
// line codec and handed to the listener one at a time, in order. A line longer
// than kMaxLineBytes raw bytes is dropped and reported; reading goes on. A
// long burst is handed over in slices so the window keeps painting, and is
// taken from the socket a bounded piece at a time: what the program has not
// handled yet waits in the system's socket buffer, not in the program.
//
// With TLS switched on (Transport::setTls) the socket is a QSslSocket: the
// server's chain is checked against the system's certificate authorities and
// its host name, and the connection counts as open only once it is
// encrypted. A certificate that fails a check is accepted only when its
// fingerprint is trusted; otherwise the connection is closed before anything
// is sent and onCertificateRejected reports it.
#pragma once

#include "engine/Transport.h"
#include "platform/LineCodec.h"

#include <QByteArray>
#include <QHostInfo>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace brevlan {

class QtTransport : public QObject, public Transport {
    Q_OBJECT
public:
    explicit QtTransport(QObject* parent = nullptr);
    ~QtTransport() override;

    void setCodec(const LineCodec& codec) { m_codec = codec; }
    const LineCodec& codec() const { return m_codec; }
    // Time allowed for resolving and connecting (default 30 s).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }

    void connectToHost() override;
    bool connected() const override;
    void writeLine(std::string_view line) override;
    void disconnect() override;
    std::size_t unsentBytes() const override;
    std::string localAddress() const override;
    bool secure() const override;

    // The socket of the current connection (null when none), for tests.
    QTcpSocket* socket() const { return m_socket; }

private:
    void dropConnection();
    void lookedUp(const QHostInfo& info, unsigned generation);
    QTcpSocket* makeSocket(unsigned generation);
    void socketConnected(unsigned generation);
    void tlsErrors(const QList<QSslError>& errors, unsigned generation);
    void rejectCertificate(const CertificateReport& report);
    void socketError(unsigned generation);
    void socketClosed(unsigned generation);
    void readAvailable(unsigned generation);
    void processBuffer(unsigned generation);
    void finishClose();
    // Takes what the socket holds, up to kReadBytes, and hands it over.
    void readMore(unsigned generation);
    void deliver(const QByteArray& line, unsigned generation);
    void fail(const QString& message);
    void closed();
    // Runs a listener call; an exception from a handler closes the connection
    // rather than crossing the event loop.
    void notify(const std::function<void(TransportListener&)>& call);

    LineCodec m_codec;
    QPointer<QTcpSocket> m_socket;
    QTimer m_timeout;
    int m_connectTimeoutMs = 30000;
    int m_lookupId = -1;
    unsigned m_generation = 0; // changes whenever the connection is dropped or replaced
    bool m_connecting = false;
    bool m_open = false;
    bool m_discarding = false; // inside an overlong line, up to its LF
    bool m_peerClosed = false; // closed by the server; report it once the buffer is handed over
    bool m_continuePending = false; // the rest of a long burst waits for the next event-loop pass
    bool m_refusing = false;        // the server's certificate was refused; its errors are no news
    static constexpr int kSliceMs = 10;
    // At most this much received text is held in the program at a time.
    static constexpr qint64 kReadBytes = 64 * 1024;
    QByteArray m_buffer;
};

} // namespace brevlan
