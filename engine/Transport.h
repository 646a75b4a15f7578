// The TCP connection under the IRC engine, as the engine sees it.
//
// Lines travel as UTF-8 std::string without their CR LF; the implementation
// owns the byte side (socket, line splitting, the wire code page). Connecting
// is asynchronous: connectToHost() returns at once and the outcome arrives
// through the listener, on the same thread that called it.
#pragma once

#include "engine/TransportSecurity.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// Progress of a connection, reported with a text through the status
// notification. The last three values belong to file transfers and are never
// reported by the IRC connection.
enum class TransportStatus {
    Resolving,
    Connecting,
    Connected,
    Disconnecting,
    Disconnected,
    StatusText,
    FtpTransfer,
    FtpReady,
    FtpAborted
};

namespace brevlan {

// A failed write (or another transport failure); what() is the message shown
// to the user.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The status texts every transport reports.
namespace status {
std::string resolving(std::string_view host);  // "Resolving hostname %s."
std::string connecting(std::string_view host); // "Connecting to %s."
inline constexpr const char* kConnected = "Connected.";
inline constexpr const char* kDisconnecting = "Disconnecting.";
inline constexpr const char* kDisconnected = "Disconnected.";
} // namespace status

// The longest received line, in raw bytes before decoding; a longer line is
// dropped and reported through lineTooLong().
inline constexpr std::size_t kMaxLineBytes = 16384;

// The text of a line as it may go on the wire: CR, LF and NUL removed, so no
// text (a nick or message that came from the network) can end the line early
// and start a second command.
std::string safeLine(std::string_view line);

// What a transport reports. Every call arrives on the thread that owns the
// transport (the GUI thread), one at a time.
class TransportListener {
public:
    virtual ~TransportListener() = default;
    // A progress step with its text ("Connecting to 127.0.0.1.").
    virtual void transportStatus(TransportStatus status, const std::string& text) = 0;
    // The socket is up; lines may be written now.
    virtual void transportConnected() = 0;
    // connectToHost() failed (host not found, refused, timed out); message
    // says why. No connected or disconnected notification follows.
    virtual void transportConnectFailed(const std::string& message) = 0;
    // The connection is closed, by disconnect() or by the peer. Lines already
    // received have been delivered before this.
    virtual void transportDisconnected() = 0;
    // One received line, decoded, without its LF and a CR directly before it.
    virtual void transportLine(const std::string& line) = 0;
    // A received line was longer than kMaxLineBytes and was dropped; reading
    // goes on with the next line.
    virtual void transportLineTooLong() = 0;
    // The transport is being destroyed: forget it.
    virtual void transportDestroyed() {}
};

class Transport {
public:
    // Tells the listener, so whichever of the two goes first, neither is left
    // holding the other.
    virtual ~Transport() {
        if (m_listener)
            m_listener->transportDestroyed();
    }

    void setListener(TransportListener* listener) { m_listener = listener; }
    TransportListener* listener() const { return m_listener; }

    // Stored for the next connect.
    void setHost(const std::string& host) { m_host = host; }
    const std::string& host() const { return m_host; }
    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    // Whether and how the next connection is TLS; stored for the next connect.
    void setTls(const TlsSettings& tls) { m_tls = tls; }
    const TlsSettings& tls() const { return m_tls; }

    // Called instead of transportConnectFailed() when the server's certificate
    // fails the checks (chain, validity, host name) and its fingerprint is not
    // trusted. The connection is already closed: nothing was sent on it and no
    // further notification follows.
    std::function<void(const CertificateReport&)> onCertificateRejected;

    // Starts connecting to host() and port(); a connection (or attempt) still
    // open is dropped first without notifications. Reports TransportStatus::Resolving,
    // TransportStatus::Connecting, then either TransportStatus::Connected and transportConnected(),
    // or transportConnectFailed().
    virtual void connectToHost() = 0;

    // True while the socket is open.
    virtual bool connected() const = 0;

    // Sends safeLine(line) followed by CR LF. Throws TransportError with a
    // message when the connection is not open or the write fails.
    virtual void writeLine(std::string_view line) = 0;

    // Reports TransportStatus::Disconnecting, closes the socket if it is open (or stops a
    // connect in progress), fires transportDisconnected(), reports
    // TransportStatus::Disconnected. When already closed it still reports both statuses and
    // fires transportDisconnected().
    virtual void disconnect() = 0;

    // Bytes written but not yet handed to the network (0 when unknown).
    virtual std::size_t unsentBytes() const { return 0; }

    // The address the connection is bound to locally, or when none the
    // machine's own address, as text.
    virtual std::string localAddress() const = 0;

    // True while the open connection is TLS.
    virtual bool secure() const { return false; }

protected:
    TransportListener* m_listener = nullptr;

private:
    std::string m_host;
    int m_port = 6667;
    TlsSettings m_tls;
};

} // namespace brevlan
