// The DCC window against a real sender on loopback: an in-process QTcpServer
// plays the other user's client and sends a file of a few megabytes.
#include "ToolsHost.h"
#include "tools/DccReceiveWindow.h"
#include "tools/DccReceiver.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Offers carry the address as a decimal number: 127*2^24 + 1 = 2130706433.
const QString kLoopback = QStringLiteral("2130706433"); // 127.0.0.1

// What the sender does with the one connection it accepts.
enum class SenderMode {
    Whole, // sends the whole file, then closes
    // The offer still names the full size, so the receiver sees the connection end with half of
    // the bytes missing.
    HalfThenClose,
    TooMuch,       // sends the file and 1000 bytes more, then closes
    WholeKeepOpen, // sends the whole file and waits (as senders waiting for an acknowledgement do)
};

// Sends in slices on a timer, so the receiver sees the file arrive in many
// reads whatever the loopback buffers would take at once.
class Sender : public QObject {
public:
    // The bytes to send are fixed here from the mode, so the timer code below is the same for each
    // mode except for the closing step.
    Sender(QByteArray data, SenderMode mode) : m_data(std::move(data)), m_mode(mode) {
        // No port is given, so the system picks a free one. port() hands it to the offer, and test
        // runs side by side do not collide.
        m_server.listen(QHostAddress::LocalHost);
        if (m_mode == SenderMode::HalfThenClose)
            m_out = m_data.left(m_data.size() / 2);
        else
            m_out = m_data;
        if (m_mode == SenderMode::TooMuch)
            m_out.append(QByteArray(1000, 'x'));
        m_timer.setInterval(2);
        // Connecting the signal after listen() loses nothing, since newConnection is delivered by
        // the event loop, which has not run yet.
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The socket is a child of the server and is deleted with it, so m_peer is not deleted
            // by hand.
            m_peer = m_server.nextPendingConnection();
            m_timer.start();
        });
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // For 3 MiB + 123 bytes this gives twelve slices of 256 KiB and a last one of 123. The
            // template argument is spelled out because the two operands differ in type.
            const qsizetype slice = qMin<qsizetype>(256 * 1024, m_out.size() - m_sent);
            // write() only queues the bytes, so m_sent counts what was handed to the socket, not
            // what has arrived.
            m_peer->write(m_out.constData() + m_sent, slice);
            m_sent += slice;
            // Checked after adding the slice, so a size that is an exact multiple of 256 KiB ends
            // with its last full slice and not with an empty one.
            if (m_sent < m_out.size())
                return;
            m_timer.stop();
            // disconnectFromHost first lets the queued bytes go out and then closes, so the
            // receiver still gets the last slice.
            if (m_mode != SenderMode::WholeKeepOpen)
                m_peer->disconnectFromHost();
        });
    }
    QString port() const { return QString::number(m_server.serverPort()); }
    // Null until the event loop has accepted a connection; callers check it first.
    QTcpSocket* peer() const { return m_peer; }

private:
    QTcpServer m_server;
    QTimer m_timer;
    QByteArray m_data;
    QByteArray m_out;
    qsizetype m_sent = 0;
    SenderMode m_mode;
    QTcpSocket* m_peer = nullptr;
};

QByteArray randomBytes(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, and the varied content makes a lost or
    // misplaced slice show up in the comparison.
    QRandomGenerator generator(20261222);
    // fillRange counts 32-bit words, not bytes, hence the division by 4.
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    return data;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparing it with non-empty data fails the
    // test.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

class DccReceive : public ::testing::Test {
protected:
    DccReceive() : form(host) {
        // Readable sizes use the default locale's separator. The C locale makes "3.00 MB" come out
        // the same on every machine.
        QLocale::setDefault(QLocale::c());
        path = dir.filePath(QStringLiteral("received.bin"));
        // Stands in for the save dialog. path and cancelChooser are read when the chooser is
        // called, so a test may still change them up to the moment the offer is accepted.
        form.setSaveFileChooser(
            [this](QWidget*, const QString& proposed, std::function<void(const QString&)> done) {
                ++chooserCalls;
                proposedName = proposed;
                // Answers before returning, unlike the real dialog, so the transfer has already
                // been started or dropped when the click returns. An empty path means the user
                // cancelled.
                done(cancelChooser ? QString() : path);
            });
    }

    QString status() const { return form.statusText(); }
    QPushButton* button(const char* name) const {
        return form.findChild<QPushButton*>(QLatin1String(name));
    }
    QProgressBar* gauge() const {
        return form.findChild<QProgressBar*>(QStringLiteral("IrcDCC_Gauge"));
    }
    QString label(const char* name) const {
        return form.findChild<QLabel*>(QLatin1String(name))->text();
    }
    // Waits until the transfer has ended one way or the other.
    bool waitForEnd() {
        // Running the event loop is essential: sender and receiver live in this one thread and
        // neither moves without it. The end is recognised by the status text alone, either the
        // completion text or the error prefix, with a limit of 20 seconds.
        return QTest::qWaitFor(
            [this] {
                return status() == QStringLiteral("Прием файла завершен") ||
                       status().startsWith(QStringLiteral("Ошибка: "));
            },
            20000);
    }

    // host comes before form because form is built on it.
    ToolsHost host;
    DccReceiveWindow form;
    QTemporaryDir dir;
    QString path;
    QString proposedName;
    int chooserCalls = 0;
    bool cancelChooser = false;
};

} // namespace

TEST_F(DccReceive, WholeFileArrivesByteForByteWhileTheGaugeMoves) {
    // The odd 123 bytes make the last slice a partial one. The size is 3145851, which still reads
    // as 3.00 MB.
    const QByteArray data = randomBytes(3 * 1024 * 1024 + 123);
    Sender sender(data, SenderMode::Whole);
    // Showing an offer only fills the window. The size travels as text, like the address and port,
    // and is parsed there.
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, sender.port(),
                                   QStringLiteral("../music/track.bin"),
                                   QString::number(data.size())));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("DCC прием файла"));
    EXPECT_EQ(label("IrcDCC_IP_Label_"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(label("IrcDCC_FileSizeLabel"), QStringLiteral("( 3.00 MB )"));
    EXPECT_EQ(gauge()->value(), 0);

    QList<int> gaugeValues;
    // Connected after the offer has reset the gauge and before the click starts the transfer, so
    // the list holds this transfer's values only.
    QObject::connect(gauge(), &QProgressBar::valueChanged, [&](int v) { gaugeValues.append(v); });
    QStringList statuses;
    // Has to be in place before the click, or texts reported while the connection is being started
    // would be missed.
    QObject::connect(&form.receiver(), &DccReceiver::status,
                     [&](const QString& t) { statuses.append(t); });
    button("IrcDCC_OK_Button")->click();
    // The click returns at once; the bytes arrive through the event loop.
    EXPECT_TRUE(form.receiver().isRunning());
    // The button is off while a transfer runs, so the same offer cannot be accepted twice.
    EXPECT_FALSE(button("IrcDCC_OK_Button")->isEnabled());
    // The folder part of the offered "../music/track.bin" must be gone by the time the chooser
    // sees the name.
    EXPECT_EQ(proposedName, QStringLiteral("track.bin"));

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(status(), QStringLiteral("Прием файла завершен"));
    EXPECT_EQ(button("IrcDCC_Close_Button")->text(), QStringLiteral("Закрыть"));
    EXPECT_FALSE(button("IrcDCC_OK_Button")->isEnabled());
    // The gauge counts raw bytes, not percent. It works in int, which fits because larger sizes
    // are refused when the offer is parsed.
    EXPECT_EQ(gauge()->maximum(), data.size());
    EXPECT_EQ(gauge()->value(), data.size());
    EXPECT_GE(gaugeValues.size(), 3) << "the gauge follows the bytes received";
    // The gauge may repeat a value but must not step back.
    EXPECT_TRUE(std::is_sorted(gaugeValues.begin(), gaugeValues.end()));
    // A plain comparison inside EXPECT_TRUE keeps megabytes of data out of the failure message.
    EXPECT_TRUE(fileBytes(path) == data);
    EXPECT_EQ(form.receiver().socket().state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(host.activeLines.isEmpty());
    // The status shows the dotted address, not the number from the offer.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Connecting to 127.0.0.1.")))
        << statuses.join('|').toStdString();
    EXPECT_TRUE(statuses.contains(QStringLiteral("Connected.")))
        << statuses.join('|').toStdString();
}

TEST_F(DccReceive, SenderClosingEarlyKeepsThePartAndSaysSo) {
    const QByteArray data = randomBytes(2 * 1024 * 1024);
    Sender sender(data, SenderMode::HalfThenClose);
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, sender.port(),
                                   QStringLiteral("f.bin"), QString::number(data.size())));
    // Calls directly what the other test reaches through the button; the chooser still answers
    // with path.
    form.acceptOffer();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Ошибка: "))) << status().toStdString();
    // The error names the number of bytes that did arrive, here 1048576 of 2097152.
    EXPECT_TRUE(status().contains(QString::number(data.size() / 2))) << status().toStdString();
    EXPECT_EQ(button("IrcDCC_Close_Button")->text(), QStringLiteral("Закрыть"));
    EXPECT_FALSE(button("IrcDCC_OK_Button")->isEnabled());
    // The part received is kept on disk and holds exactly the first half.
    EXPECT_TRUE(fileBytes(path) == data.left(data.size() / 2));
}

TEST_F(DccReceive, MoreBytesThanOfferedStopAtTheOfferedSize) {
    const QByteArray data = randomBytes(1024 * 1024);
    Sender sender(data, SenderMode::TooMuch);
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, sender.port(),
                                   QStringLiteral("f.bin"), QString::number(data.size())));
    form.acceptOffer();
    ASSERT_TRUE(waitForEnd());
    // Extra data counts as an error even though every offered byte has arrived.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Ошибка: "))) << status().toStdString();
    // 1049576 bytes are sent but the file holds the offered 1048576; the surplus is not written.
    EXPECT_TRUE(fileBytes(path) == data);
    EXPECT_EQ(form.receiver().socket().state(), QAbstractSocket::UnconnectedState);
}

TEST_F(DccReceive, SenderThatKeepsTheLineOpenStillCompletes) {
    const QByteArray data = randomBytes(256 * 1024);
    Sender sender(data, SenderMode::WholeKeepOpen);
    // Set before the transfer starts. This sender does not close the connection, so once the last
    // byte is in, the receiver has to finish by itself.
    form.receiver().setCloseGrace(200);
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, sender.port(),
                                   QStringLiteral("f.bin"), QString::number(data.size())));
    form.acceptOffer();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(status(), QStringLiteral("Прием файла завершен"));
    EXPECT_TRUE(fileBytes(path) == data);
    // Nothing was sent back to the sender.
    ASSERT_NE(sender.peer(), nullptr);
    // The sender does not read from this socket, so anything the receiver had sent would still be
    // counted here.
    EXPECT_EQ(sender.peer()->bytesAvailable(), 0);
}

TEST_F(DccReceive, RefusedConnectionIsAnErrorAndNoFileIsMade) {
    QString port;
    {
        // Takes a free port and gives it up at the end of the block, which yields a port number
        // with nobody listening on it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = QString::number(probe.serverPort());
    }
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, port, QStringLiteral("f.bin"),
                                   QStringLiteral("1000")));
    form.acceptOffer();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Ошибка: "))) << status().toStdString();
    EXPECT_EQ(button("IrcDCC_Close_Button")->text(), QStringLiteral("Закрыть"));
    EXPECT_FALSE(button("IrcDCC_OK_Button")->isEnabled());
    // The file may be created only once the connection stands. Creating it when the offer is
    // accepted would leave an empty file behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DccReceive, FileThatCannotBeCreatedIsAnError) {
    const QByteArray data = randomBytes(4096);
    Sender sender(data, SenderMode::Whole);
    // Works although the chooser is already installed, because it reads path when called. The
    // parent folders do not exist, so opening the file for writing fails.
    path = dir.filePath(QStringLiteral("no/such/folder/f.bin"));
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, sender.port(),
                                   QStringLiteral("f.bin"), QString::number(data.size())));
    form.acceptOffer();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Ошибка: "))) << status().toStdString();
    // The error names the file, so the user can see which path was refused.
    EXPECT_TRUE(status().contains(path)) << status().toStdString();
    // Failing on the file side must also leave no connection to the sender open.
    EXPECT_EQ(form.receiver().socket().state(), QAbstractSocket::UnconnectedState);
}

TEST_F(DccReceive, CancelledSaveDialogLeavesTheOfferOpen) {
    cancelChooser = true;
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, QStringLiteral("5000"),
                                   QStringLiteral("f.bin"), QStringLiteral("10")));
    // Nobody listens for this offer, and none is needed: the chooser answers with an empty path
    // during the click, before anything connects.
    button("IrcDCC_OK_Button")->click();
    EXPECT_EQ(chooserCalls, 1);
    // The offer can still be accepted after a cancelled dialog, so the user may press the button
    // again.
    EXPECT_TRUE(button("IrcDCC_OK_Button")->isEnabled());
    EXPECT_FALSE(form.receiver().isRunning());
    EXPECT_EQ(form.receiver().socket().state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(DccReceive, ClosingDuringATransferDropsTheConnectionAndKeepsThePart) {
    const QByteArray data = randomBytes(512 * 1024);
    Sender sender(data, SenderMode::WholeKeepOpen);
    form.receiver().setCloseGrace(60000);
    // The offer names 1048576 bytes, twice what the sender has, and the sender keeps the line
    // open. The transfer therefore stays unfinished until the window is closed.
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, sender.port(),
                                   QStringLiteral("f.bin"), QString::number(data.size() * 2)));
    form.acceptOffer();
    // Waits on the byte count, since no end status comes while half of the file is outstanding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.receiver().received() == data.size(); }, 20000));
    // A new offer in the middle refills the window; the transfer goes on.
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("carol"), kLoopback, QStringLiteral("6000"),
                                   QStringLiteral("other.txt"), QStringLiteral("10")));
    // The fields now describe carol's offer while the receiver is still busy with bob's file:
    // window content and running transfer are separate.
    EXPECT_EQ(label("IrcDCC_User_Label_"), QStringLiteral("carol"));
    EXPECT_TRUE(button("IrcDCC_OK_Button")->isEnabled());
    EXPECT_TRUE(form.receiver().isRunning());
    // Closing hides the window and stops the transfer in one step; both are checked right after
    // the click, without running the event loop.
    button("IrcDCC_Close_Button")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.receiver().isRunning());
    EXPECT_EQ(form.receiver().socket().state(), QAbstractSocket::UnconnectedState);
    // Read straight after the close, so by then the received bytes must have been written out and
    // not be waiting in a buffer.
    EXPECT_TRUE(fileBytes(path) == data);
}

TEST_F(DccReceive, BadOffersAreRefusedOnTheActivePage) {
    // Each row has one bad field and is otherwise acceptable, so the refusal can only come from
    // that field. An address in dotted form is bad too, as offers carry it as a number.
    struct Row {
        const char* ip;
        const char* port;
        const char* size; // null: a chat offer
    } rows[] = {
        {"2130706433", "5000", "2147483648"}, // 2 GiB does not fit
        {"2130706433", "5000", "-5"},
        {"2130706433", "5000", "big"},
        {"4294967296", "5000", "10"},
        {"127.0.0.1", "5000", "10"},
        {"2130706433", "0", "10"},
        {"2130706433", "65536", "10"},
        {"2130706433", "", nullptr},
        {"x", "5000", nullptr},
    };
    for (const Row& r : rows) {
        // Cleared per row so the size check below counts the lines of this offer alone.
        host.activeLines.clear();
        // The two kinds of offer have separate entry points; a chat offer has no file name or size
        // to pass.
        const bool shown = r.size
                               ? form.showSendOffer(QStringLiteral("bob"), QLatin1String(r.ip),
                                                    QLatin1String(r.port), QStringLiteral("f.bin"),
                                                    QLatin1String(r.size))
                               : form.showChatOffer(QStringLiteral("bob"), QLatin1String(r.ip),
                                                    QLatin1String(r.port));
        EXPECT_FALSE(shown) << r.ip << " " << r.port;
        EXPECT_FALSE(form.isVisible());
        // An ASSERT because the next lines index the first entry.
        ASSERT_EQ(host.activeLines.size(), 1);
        // Only the beginning of the line and the sender's nick are checked, which leaves the rest
        // of the wording free to change.
        EXPECT_TRUE(host.activeLines[0].startsWith(colourLine(QStringLiteral("4"))));
        EXPECT_TRUE(host.activeLines[0].contains(QStringLiteral("bob")));
    }
}

TEST_F(DccReceive, ChatOfferShowsTheShortLayoutAndConnectsNowhere) {
    ASSERT_TRUE(form.showChatOffer(QStringLiteral("alice"), QStringLiteral("3232235777"),
                                   QStringLiteral("5001")));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("DCC чат"));
    EXPECT_EQ(label("IrcDCC_Label"),
              QStringLiteral("Пользователь хочет пообщаться с вами через DCC чат"));
    EXPECT_EQ(label("IrcDCC_IP_Label_"), QStringLiteral("192.168.1.1"));
    // The label shows the dotted address and the tooltip keeps the number exactly as it was
    // offered.
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("IrcDCC_IP_Label_"))->toolTip(),
              QStringLiteral("3232235777"));
    EXPECT_EQ(label("IrcDCC_Port_Label_"), QStringLiteral("5001"));
    // isVisibleTo asks whether the widget would show along with the form, so it reports the
    // layout's own hiding and not the state of the window.
    EXPECT_FALSE(gauge()->isVisibleTo(&form));
    EXPECT_FALSE(
        form.findChild<QLabel*>(QStringLiteral("IrcDCC_FileName_Label_"))->isVisibleTo(&form));
    // Without the file rows the buttons move up: y is 80 in the chat layout and 152 in the file
    // layout.
    EXPECT_EQ(button("IrcDCC_OK_Button")->y(), 80);
    button("IrcDCC_OK_Button")->click();
    // Accepting a chat uses up the offer, so the button goes off, but neither the chooser nor the
    // socket is touched.
    EXPECT_FALSE(button("IrcDCC_OK_Button")->isEnabled());
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_EQ(form.receiver().socket().state(), QAbstractSocket::UnconnectedState);

    // A file offer afterwards brings the file layout back, enabled.
    ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), kLoopback, QStringLiteral("5000"),
                                   QStringLiteral("a b.txt"), QStringLiteral("1536")));
    EXPECT_TRUE(gauge()->isVisibleTo(&form));
    EXPECT_EQ(button("IrcDCC_OK_Button")->y(), 152);
    EXPECT_TRUE(button("IrcDCC_OK_Button")->isEnabled());
    // The caption reads "Закрыть" after a transfer has ended; a new offer has to start with
    // "Отмена".
    EXPECT_EQ(button("IrcDCC_Close_Button")->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(label("IrcDCC_FileSize_Label_"), QStringLiteral("1536"));
    auto* sizeValue = form.findChild<QLabel*>(QStringLiteral("IrcDCC_FileSize_Label_"));
    auto* readable = form.findChild<QLabel*>(QStringLiteral("IrcDCC_FileSizeLabel"));
    // The readable size is placed 10 pixels after the raw number, so its position must be worked
    // out from that label's width for each offer.
    EXPECT_EQ(readable->x(), sizeValue->x() + sizeValue->width() + 10);
}

TEST_F(DccReceive, ResumeAndAcceptPrintOneLine) {
    form.reportResume(QStringLiteral("bob"), QStringLiteral("5000"), QStringLiteral("f.bin"),
                      QStringLiteral("1024"));
    form.reportAccept(QStringLiteral("bob"), QStringLiteral("5000"), QStringLiteral("f.bin"),
                      QStringLiteral("2048"));
    // One line per call, in call order, with the values in the order they were passed.
    EXPECT_EQ(
        host.activeLines,
        (QStringList{colourLine(QStringLiteral(
                         "1IdIRCDCCResume ANick=bob APort=5000 AFileName=f.bin APosition=1024")),
                     colourLine(QStringLiteral(
                         "1IdIRCDCCAccept ANick=bob APort=5000 AFileName=f.bin APosition=2048"))}));
}

// Does not use the fixture, which replaces the chooser; here the real dialog is opened.
TEST(DccSaveDialog, ProposesTheNameAndAnswersOnce) {
    QWidget parent;
    QTemporaryDir dir;
    QStringList answers;
    const SaveFileChooser chooser = DccReceiveWindow::dialogChooser();

    chooser(&parent, QStringLiteral("track.bin"), [&](const QString& p) { answers.append(p); });
    // The dialog is a child of the widget passed in, which is how the test finds it and why it
    // goes away with its parent.
    auto* dialog = parent.findChild<QFileDialog*>(QStringLiteral("SaveDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(answers.isEmpty()) << "the dialog does not block and has not answered yet";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // With the option off, Qt asks before an existing file is overwritten.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog->filter().testFlag(QDir::Hidden));
    // The temporary folder is empty, so accepting the name cannot raise the overwrite question,
    // which would block the test.
    dialog->setDirectory(dir.path());
    dialog->selectFile(QStringLiteral("track.bin"));
    // Called by name through the meta-object, because QFileDialog declares accept() as protected.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(QFileInfo(answers[0]).fileName(), QStringLiteral("track.bin"));

    // Cancelling answers with an empty path.
    chooser(&parent, QStringLiteral("x"), [&](const QString& p) { answers.append(p); });
    QFileDialog* second = nullptr;
    // The first dialog may still exist under the same name, so the visible one is taken as the new
    // one.
    for (QFileDialog* d : parent.findChildren<QFileDialog*>(QStringLiteral("SaveDialog")))
        if (d->isVisible())
            second = d;
    ASSERT_NE(second, nullptr);
    second->reject();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[1], QString());
}

// With a larger desktop font the rows move apart, the value column moves
// right and the window grows: no text runs into another or under a button.
TEST(DccLayout, LargerFontKeepsTextsApartAndClearOfTheButtons) {
    const QFont saved = QApplication::font();
    QFont big = saved;
    // QFontInfo gives the size really in use. QFont::pixelSize() would return -1 for a font set in
    // points.
    big.setPixelSize(QFontInfo(saved).pixelSize() + 7);
    // Set before the window is built, so its layout is worked out with the large font from the
    // start.
    QApplication::setFont(big);
    {
        // This block destroys the window before the old font is put back.
        ToolsHost host;
        DccReceiveWindow form(host);
        auto check = [&](const char* layout) {
            QList<QWidget*> parts;
            // Only direct children are taken, because geometry is relative to the parent: a label
            // inside the status bar could not be compared with the others. Hidden and empty labels
            // take no part in the layout check.
            for (QLabel* label : form.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                if (label->isVisibleTo(&form) && !label->text().isEmpty())
                    parts.append(label);
            for (const char* name :
                 {"IrcDCC_OK_Button", "IrcDCC_Close_Button", "IrcDCC_Gauge", "IrcDCC_StatusBar"})
                if (auto* w = form.findChild<QWidget*>(QLatin1String(name));
                    w && w->isVisibleTo(&form))
                    parts.append(w);
            // The parts' geometry and the form's rect() share the form's coordinates, so they can
            // be compared directly.
            for (qsizetype i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(form.rect().contains(parts[i]->geometry()))
                    << layout << ": " << parts[i]->objectName().toStdString()
                    << " leaves the window";
                // Starting at i + 1 compares each pair once and keeps a part from being compared
                // with itself.
                for (qsizetype j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                        << layout << ": " << parts[i]->objectName().toStdString() << " and "
                        << parts[j]->objectName().toStdString();
            }
        };
        // One window shows both layouts in turn, so the second check also covers the change from
        // file to chat.
        ASSERT_TRUE(form.showSendOffer(QStringLiteral("bob"), QStringLiteral("2130706433"),
                                       QStringLiteral("5000"), QStringLiteral("file.zip"),
                                       QStringLiteral("1536000")));
        check("file");
        ASSERT_TRUE(form.showChatOffer(QStringLiteral("bob"), QStringLiteral("2130706433"),
                                       QStringLiteral("5000")));
        check("chat");
        form.hide();
    }
    QApplication::setFont(saved);
}
