// Receives one offered DCC file: connects to the sender, writes what arrives
// into the chosen file as it comes, and reports progress and the outcome.
// Everything runs on the GUI thread through the socket's signals; nothing
// here waits.
#pragma once

#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

class DccReceiver : public QObject {
    Q_OBJECT
public:
    explicit DccReceiver(QObject* parent = nullptr);
    ~DccReceiver() override;

    // Starts a receive of size bytes from address:port into path. A receive
    // already running is dropped first (its file closed, the part kept).
    // The file is created, replacing any file of that name, once the sender
    // has accepted the connection.
    void start(const QHostAddress& address, quint16 port, const QString& path, qint64 size);

    // Drops the connection and closes the file; no outcome is reported.
    void abort();

    bool isRunning() const { return m_running; }
    qint64 received() const { return m_received; }

    // The TCP client that connects to the sender ("IdTCPClient_Send").
    QTcpSocket& socket() { return m_socket; }

    // How long to wait for the sender to close after the last offered byte
    // before the receive is taken as complete (senders that wait for an
    // acknowledgement never close by themselves).
    void setCloseGrace(int milliseconds) { m_closeGrace.setInterval(milliseconds); }
    // How long a connect may take before it is given up.
    void setConnectTimeout(int milliseconds) { m_connectTimer.setInterval(milliseconds); }

signals:
    // Connection status texts: "Connecting to %s.", "Connected.", ...
    void status(const QString& text);
    // Bytes received so far, after each write to the file.
    void progress(qint64 received);
    // The receive ended: the whole offered size arrived and the sender closed.
    void completed();
    // The receive ended with an error; the part received stays in the file.
    void failed(const QString& message);

private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onConnectTimeout();
    void finish(const QString& reason);
    void closeSocket();

    QTcpSocket m_socket;
    QFile m_file;
    QTimer m_connectTimer;
    QTimer m_closeGrace;
    qint64 m_size = 0;
    qint64 m_received = 0;
    bool m_running = false;
};
