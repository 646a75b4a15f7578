// DCC file receive over loopback: an in-process sender feeds a file of 64 MiB
// as fast as the socket takes it; the receiver writes it to a temporary file.
// Reports the bytes received per second.
#include "tools/DccReceiver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kFileSize = 64ll * 1024 * 1024;
constexpr qint64 kSlice = 1024 * 1024;

// Keeps about one slice in the socket's write buffer until the file is out.
class FastSender : public QObject {
public:
    FastSender() : m_slice(kSlice, 'd') {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            connect(m_peer, &QTcpSocket::bytesWritten, this, [this] { feed(); });
            feed();
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void feed() {
        while (m_sent < kFileSize && m_peer->bytesToWrite() < kSlice) {
            const qint64 n = qMin(kSlice, kFileSize - m_sent);
            m_peer->write(m_slice.constData(), n);
            m_sent += n;
        }
        if (m_sent == kFileSize && m_peer->bytesToWrite() == 0)
            m_peer->disconnectFromHost();
    }

    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    QByteArray m_slice;
    qint64 m_sent = 0;
};

void BM_DccReceive(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("received.bin"));
    for (auto _ : state) {
        FastSender sender;
        DccReceiver receiver;
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&receiver, &DccReceiver::completed, &loop, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(&receiver, &DccReceiver::failed, &loop, [&] { loop.quit(); });
        receiver.start(QHostAddress::LocalHost, sender.port(), path, kFileSize);
        loop.exec();
        if (!ok) {
            state.SkipWithError("receive failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_DccReceive)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
