// The chat-replay stream over a real loopback connection, plain and TLS:
// a server on its own thread writes 20,000 channel messages per iteration
// and the program's main window, through its real transport and engine,
// draws them on the shown channel page. The two rates compare what TLS costs
// the receiving side (decryption and its buffering) against a plain socket.
//
//  BM_ReplayOverPlainConnection   the stream over TCP
//  BM_ReplayOverTlsConnection     the same stream over TLS (a certificate of a
//                                 test authority the process trusts)
#include "chat/ClientComposition.h"
#include "chat/ConnectionController.h"
#include "chat/MainWindow.h"
#include "engine/IrcSession.h"
#include "platform/DataFolder.h"
#include "platform/IrcSessionSignals.h"
#include "platform/OnlineCheck.h"
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
#include "support/CertificateAnswers.h"
#include "support/TestCertificates.h"
#include "tools/SettingsDialog.h"
#include "view/Alerts.h"
#include "view/PopupNotice.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

using brevlan::test::TestCertificates;

constexpr int kMessages = 20000;

QByteArray stream() {
    QByteArray bytes;
    for (int i = 0; i < kMessages; ++i)
        bytes += ":nick" + QByteArray::number(i % 50) +
                 "!user@host.example PRIVMSG #busy :hello \x03"
                 "4everyone\x03 in here, this is a typical message about the weather :) "
                 "number " +
                 QByteArray::number(i) + "\r\n";
    return bytes;
}

// The server's side on a thread of its own, so its writing (and encrypting)
// does not take the receiving thread's time.
class StreamServer {
public:
    explicit StreamServer(const TestCertificates::Files* tls) {
        m_context->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context,
            [this, tls] {
                QTcpServer* server = nullptr;
                if (tls) {
                    auto* ssl = new QSslServer(m_context);
                    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
                    config.setLocalCertificate(QSslCertificate::fromPath(tls->certificate).first());
                    QFile key(tls->key);
                    key.open(QIODevice::ReadOnly);
                    config.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
                    ssl->setSslConfiguration(config);
                    server = ssl;
                } else {
                    server = new QTcpServer(m_context);
                }
                QObject::connect(server, &QTcpServer::pendingConnectionAvailable, m_context,
                                 [this, server] {
                                     while (QTcpSocket* s = server->nextPendingConnection())
                                         m_peer = s;
                                     m_hasPeer = m_peer != nullptr;
                                 });
                server->listen(QHostAddress::LocalHost, 0);
                m_port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~StreamServer() {
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    // The server has taken the connection (for TLS: its side of the handshake
    // is done too, which may be after the client's).
    bool hasPeer() const { return m_hasPeer; }
    void send(const QByteArray& bytes) {
        QMetaObject::invokeMethod(m_context, [this, bytes] {
            if (m_peer)
                m_peer->write(bytes);
        });
    }

private:
    QThread m_thread;
    QObject* m_context = new QObject;
    QTcpSocket* m_peer = nullptr; // touched on the server's thread only
    std::atomic<quint16> m_port = 0;
    std::atomic<bool> m_hasPeer = false;
};

// The main window and settings window connected to the server and greeted,
// with the channel page shown.
struct Window {
    Window(quint16 port, bool tls) {
        MainWindowOptions options;
        options.makeAlerts = [](QWidget* w) {
            return std::make_unique<Alerts>(w, nullptr, nullptr, nullptr);
        };
        options.onlineCheck = std::make_unique<brevlan::FunctionOnlineCheck>([] { return true; });
        options.certificatePrompt = std::make_unique<brevlan::test::CertificateAnswers>();
        client = std::make_unique<ClientComposition>(folder, std::move(options));
        form = &client->mainWindow();
        SettingsDialog& settings = client->settings();
        form->resize(1000, 700);
        form->show();
        form->findChild<QLineEdit*>("Irc_Nik_Edit")->setText("me");
        form->findChild<QComboBox*>("Irc_Server_Address_ComboBox")
            ->setEditText(tls ? QStringLiteral("ircs://127.0.0.1:%1").arg(port)
                              : QStringLiteral("127.0.0.1"));
        brevlan::ClientSettings general = settings.settings();
        general.port = port;
        settings.setSettings(general);
        QObject::connect(&form->events(), &IrcSessionSignals::lineReceived, form,
                         [this](const std::string&) { ++received; });
        form->connection().toggleConnection();
    }
    ~Window() { client.reset(); }
    bool connected() const { return form->connection().isConnected(); }
    // Runs the event loop until count more lines have been handled.
    bool waitForLines(long count) {
        const long target = received + count;
        QElapsedTimer clock;
        clock.start();
        while (received < target && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        return received >= target;
    }

    QTemporaryDir dir;
    brevlan::DataFolder folder{dir.path()};
    std::unique_ptr<ClientComposition> client;
    MainWindow* form = nullptr;
    long received = 0;
};

// Google Benchmark cannot sum up repetitions of which one failed; the reason
// goes to the console too.
void fail(benchmark::State& state, const char* reason) {
    std::fprintf(stderr, "%s\n", reason);
    state.SkipWithError(reason);
}

void replay(benchmark::State& state, bool tls) {
    static TestCertificates certs;
    static const TestCertificates::Files files = [] {
        const TestCertificates::Files made = certs.make(TestCertificates::Kind::Valid);
        if (made.valid()) {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.addCaCertificate(certs.authority());
            QSslConfiguration::setDefaultConfiguration(config);
        }
        return made;
    }();
    if (tls && !files.valid()) {
        fail(state, "no test certificate (openssl)");
        return;
    }
    StreamServer server(tls ? &files : nullptr);
    Window w(server.port(), tls);
    QElapsedTimer clock;
    clock.start();
    while (!(w.connected() && w.form->transport().secure() == tls && server.hasPeer()) &&
           clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!w.connected() || !server.hasPeer()) {
        fail(state, "no connection");
        return;
    }
    server.send(":irc.test 001 me :Welcome\r\n"
                ":irc.test 255 me :I have 1 clients and 0 servers\r\n"
                ":me!u@h JOIN :#busy\r\n"
                ":irc.test 353 me = #busy :@me alice bob\r\n"
                ":irc.test 366 me #busy :End of /NAMES list.\r\n");
    if (!w.waitForLines(5)) {
        fail(state, "no greeting");
        return;
    }
    const QByteArray bytes = stream();
    for (auto _ : state) {
        server.send(bytes);
        if (!w.waitForLines(kMessages)) {
            fail(state, "the stream stopped");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReplayOverPlainConnection(benchmark::State& state) {
    replay(state, false);
}
BENCHMARK(BM_ReplayOverPlainConnection)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_ReplayOverTlsConnection(benchmark::State& state) {
    replay(state, true);
}
BENCHMARK(BM_ReplayOverTlsConnection)->Unit(benchmark::kMillisecond)->Iterations(12);

} // namespace
