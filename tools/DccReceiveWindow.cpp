/*
 * Shows an incoming DCC file or chat offer and receives the file once the user accepts. An offer
 * is checked first; if it passes, it is stored in m_offer, the labels are filled, and
 * setFileLayout places them by hand before presentOffer shows the window. Accepting a file asks
 * the chooser for a path and starts the receiver, whose signals drive the gauge and the status
 * panel. One window serves both kinds of offer and is used again for later ones, so each offer
 * resets what the last one left behind.
 */
#include "tools/DccReceiveWindow.h"

#include "tools/DccOffer.h"
#include "tools/DccReceiver.h"
#include "view/Formatting.h"
#include "view/PageWriter.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <algorithm>

namespace {

// The window title also records the kind of offer: acceptOffer compares it with this constant to
// decide whether there is a file to receive.
const QString kFileCaption = QStringLiteral("DCC прием файла");
const QString kChatCaption = QStringLiteral("DCC чат");

// Layout: caption labels on the left, values at a fixed column. The
// positions are those of a font up to 14 pixels high (rows 18 pixels apart);
// a taller font moves every row down by what its rows need more, and a wider
// one moves the value column right and widens the window, so no text runs
// into another or under the buttons.
constexpr int kLeft = 8;
// The smallest values. setFileLayout may move the column right and widen the window, but it
// doesn't go below these.
constexpr int kValueColumn = 165;
constexpr int kWidth = 440;
constexpr int kRowStep = 18;
constexpr int kRowGap = 4; // between a row's text and the next row
constexpr int kFirstRowY = 32;
// The window heights of the two layouts include the title bar and frame.
constexpr int kFrameHeight = 34;
// setFileLayout subtracts kFrameHeight to get the inner height: 237 - 34 = 203 for a file, 163 -
// 34 = 129 for a chat.
constexpr int kFileHeight = 237;
constexpr int kChatHeight = 163;
constexpr int kFileButtonsY = 152;
constexpr int kChatButtonsY = 80;
constexpr int kGaugeY = 124;
constexpr int kStatusHeight = 22;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Nick and file name come from the other side. As plain text, any markup in them is shown
    // literally instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    return label;
}

// No layout manages these labels, so one keeps its old size after a text change and would cut off
// a longer text.
void setValue(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace

DccReceiveWindow::DccReceiveWindow(brevlan::PageWriter& pages, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_pages(pages), m_chooser(dialogChooser()) {
    setObjectName(QStringLiteral("IrcDCCForm"));
    setWindowTitle(kFileCaption);
    setModal(false);

    m_headline = makeLabel(this, QStringLiteral("IrcDCC_Label"), QString());
    m_userCaption =
        makeLabel(this, QStringLiteral("IrcDCC_User_Label"), QStringLiteral("Пользователь :"));
    m_ipCaption = makeLabel(this, QStringLiteral("IrcDCC_IP_Label"), QStringLiteral("IP :"));
    m_portCaption = makeLabel(this, QStringLiteral("IrcDCC_Port_Label"), QStringLiteral("Порт :"));
    m_fileNameCaption =
        makeLabel(this, QStringLiteral("IrcDCC_FileName_Label"), QStringLiteral("Имя файла :"));
    m_fileSizeCaption = makeLabel(this, QStringLiteral("IrcDCC_FileSize_Label"),
                                  QStringLiteral("Размер файла (байт) :"));
    m_user = makeLabel(this, QStringLiteral("IrcDCC_User_Label_"), QString());
    m_ip = makeLabel(this, QStringLiteral("IrcDCC_IP_Label_"), QString());
    m_port = makeLabel(this, QStringLiteral("IrcDCC_Port_Label_"), QString());
    m_fileName = makeLabel(this, QStringLiteral("IrcDCC_FileName_Label_"), QString());
    m_fileSize = makeLabel(this, QStringLiteral("IrcDCC_FileSize_Label_"), QString());
    m_readableSize = makeLabel(this, QStringLiteral("IrcDCC_FileSizeLabel"), QString());

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("IrcDCC_Gauge"));
    // A range of 0 to 0 would make the bar show a busy animation, so an idle gauge needs a maximum
    // above zero.
    m_gauge->setRange(0, 1);
    m_gauge->setValue(0);

    m_ok = new QPushButton(QStringLiteral("Принять"), this);
    m_ok->setObjectName(QStringLiteral("IrcDCC_OK_Button"));
    // With neither button auto-default, Enter doesn't press one of them, and an offer popping up
    // while the user types isn't accepted by that key.
    m_ok->setAutoDefault(false);
    m_close = new QPushButton(QStringLiteral("Отмена"), this);
    m_close->setObjectName(QStringLiteral("IrcDCC_Close_Button"));
    m_close->setAutoDefault(false);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("IrcDCC_StatusBar"));
    // The window has a fixed size, so a grip would have nothing to resize.
    m_statusBar->setSizeGripEnabled(false);
    // The one panel: a permanent label, so no passing status tip can wipe
    // the result of a transfer.
    m_statusPanel = new QLabel(m_statusBar);
    m_statusPanel->setObjectName(QStringLiteral("IrcDCC_StatusBar_Panel"));
    m_statusPanel->setTextFormat(Qt::PlainText);
    m_statusBar->addWidget(m_statusPanel, 1);

    // A child of the window, destroyed together with it.
    m_receiver = new DccReceiver(this);
    connect(m_ok, &QPushButton::clicked, this, &DccReceiveWindow::acceptOffer);
    connect(m_close, &QPushButton::clicked, this, &DccReceiveWindow::closeTransfer);
    connect(m_receiver, &DccReceiver::status, m_statusPanel, &QLabel::setText);
    // The comparison is made in 64 bits before the cast to int, so a count above the maximum shows
    // a full bar and can't overflow.
    connect(m_receiver, &DccReceiver::progress, m_gauge, [this](qint64 received) {
        m_gauge->setValue(int(qMin<qint64>(received, m_gauge->maximum())));
    });
    // Fills the gauge explicitly, so it ends full whatever the last progress signal reported.
    connect(m_receiver, &DccReceiver::completed, this, [this] {
        m_gauge->setValue(m_gauge->maximum());
        endTransfer(QStringLiteral("Прием файла завершен"));
    });
    connect(m_receiver, &DccReceiver::failed, this,
            [this](const QString& message) { endTransfer(QStringLiteral("Ошибка: ") + message); });

    // Must come last, because it positions and measures the widgets created above.
    setFileLayout(true);
}

DccReceiveWindow::~DccReceiveWindow() = default;

QString DccReceiveWindow::statusText() const {
    return m_statusPanel->text();
}

// An empty function brings back the standard dialog. That is a new chooser, which starts without a
// remembered folder.
void DccReceiveWindow::setSaveFileChooser(SaveFileChooser chooser) {
    m_chooser = chooser ? std::move(chooser) : dialogChooser();
}

// Checks the numbers of an offer; a bad one is refused with a red line on
// the active page naming the field.
bool DccReceiveWindow::checkOffer(const QString& kind, const QString& nick, const QString& ip,
                                  const QString& port, const QString* size, Offer& offer) {
    // Returns false so that a check can report and leave in one statement. The refused value is
    // shown without its formatting codes, which would otherwise style the rest of the line.
    auto refuse = [&](const QString& what, const QString& value) {
        m_pages.addActiveLine(QString(IrcColorCode) + QStringLiteral("4Предложение DCC ") + kind +
                              QStringLiteral(" от ") + nick + QStringLiteral(" отклонено: ") +
                              what + QStringLiteral(" \"") + stripFormatting(value) +
                              QStringLiteral("\""));
        return false;
    };
    // The checks run in the order address, port, size and stop at the first failure, so one line
    // appears for an offer with several bad fields.
    const auto address = brevlan::dcc::parseAddress(ip);
    if (!address)
        return refuse(QStringLiteral("неверный адрес"), ip);
    const auto portNumber = brevlan::dcc::parsePort(port);
    if (!portNumber)
        return refuse(QStringLiteral("неверный порт"), port);
    // A null size marks a chat offer, which has none to check.
    if (size) {
        const auto bytes = brevlan::dcc::parseSize(*size);
        if (!bytes)
            return refuse(QStringLiteral("неверный размер файла"), *size);
        offer.size = *bytes;
    }
    offer.nick = nick;
    // QHostAddress takes the number in host byte order, the form parseAddress returns; fillCommon
    // gets the same number back with toIPv4Address().
    offer.address = QHostAddress(*address);
    offer.port = *portNumber;
    return true;
}

void DccReceiveWindow::fillCommon(const Offer& offer, const QString& ip, const QString& port) {
    setValue(m_user, offer.nick);
    setValue(m_ip, brevlan::dcc::dottedAddress(offer.address.toIPv4Address()));
    // The label shows the dotted form, the tool tip the number as it was received.
    m_ip->setToolTip(ip);
    setValue(m_port, port);
}

// Places everything by hand for a file (true) or a chat (false). The headline, the file size and
// m_offer must be set beforehand, because their widths and the file name enter the calculation.
void DccReceiveWindow::setFileLayout(bool file) {
    for (QWidget* w : {static_cast<QWidget*>(m_fileNameCaption), static_cast<QWidget*>(m_fileName),
                       static_cast<QWidget*>(m_fileSizeCaption), static_cast<QWidget*>(m_fileSize),
                       static_cast<QWidget*>(m_readableSize), static_cast<QWidget*>(m_gauge)})
        w->setVisible(file);

    // What a taller font needs more per row (the headline counts as one).
    const QFontMetrics metrics = fontMetrics();
    // A font 14 pixels high gives 14 + 4 - 18 = 0 and leaves the design positions alone. At 20
    // pixels the shift is 6 and the step 24, so the rows start at 38, 62, 86, 110 and 134 instead
    // of 32, 50, 68, 86 and 104.
    const int shift = qMax(0, metrics.height() + kRowGap - kRowStep);
    const int step = kRowStep + shift;
    int captionWidth = 0;
    // The captions of the hidden file rows are measured too, so the value column is the same for
    // both kinds of offer.
    for (QLabel* caption :
         {m_userCaption, m_ipCaption, m_portCaption, m_fileNameCaption, m_fileSizeCaption})
        captionWidth = qMax(captionWidth, caption->sizeHint().width());
    // A caption 170 pixels wide moves the column to 8 + 170 + 12 = 190. The width then grows by
    // the same 25 pixels, to 465, and the values keep their room.
    const int column = qMax(kValueColumn, kLeft + captionWidth + 12);
    const int width = std::max(
        {kWidth, column + kWidth - kValueColumn, m_headline->sizeHint().width() + 2 * kLeft});

    m_headline->move(kLeft, 8);
    const std::pair<QLabel*, QLabel*> rows[] = {{m_userCaption, m_user},
                                                {m_ipCaption, m_ip},
                                                {m_portCaption, m_port},
                                                {m_fileNameCaption, m_fileName},
                                                {m_fileSizeCaption, m_fileSize}};
    // In the chat layout the last two rows are hidden but still placed, which does no harm and
    // saves a second loop.
    for (int i = 0; i < 5; ++i) {
        const int y = kFirstRowY + shift + i * step;
        rows[i].first->move(kLeft, y);
        rows[i].second->move(column, y);
    }
    // A long name is shortened in the window; the hint holds it whole.
    setValue(m_fileName,
             metrics.elidedText(m_offer.fileName, Qt::ElideMiddle, width - column - kLeft));
    // Follows the end of the size text, so m_fileSize must already be moved and fitted to its
    // text.
    m_readableSize->move(m_fileSize->x() + m_fileSize->width() + 10, m_fileSize->y());
    // The gauge lies below five rows and the headline, hence six shifts. At a shift of 6 it starts
    // at 160, clear of the last row, which ends near 154.
    m_gauge->setGeometry(kLeft, kGaugeY + 6 * shift, width - 2 * kLeft, 20);

    // Below the last row (or the gauge) come the buttons, then the status
    // bar; with a taller font they keep clear of the text above them and
    // grow with the font too.
    const int designButtonsY = file ? kFileButtonsY : kChatButtonsY;
    int buttonsY = designButtonsY;
    // At a shift of 6 the file buttons go to 152 + 36 = 188, below the gauge's end at 179. For a
    // chat, 80 + 24 = 104 would touch the port row, which reaches 106, so the second operand wins
    // with 110.
    if (shift > 0) {
        const int above = file ? m_gauge->geometry().bottom() : m_port->y() + metrics.height();
        buttonsY = qMax(designButtonsY + (file ? 6 : 4) * shift, above + kRowGap);
    }
    // Both buttons get the width of the wider one. The size hints matter because captions and
    // fonts may need more than the design size.
    const int buttonWidth =
        qMax(kButtonWidth, qMax(m_ok->sizeHint().width(), m_close->sizeHint().width()));
    const int buttonHeight = qMax(kButtonHeight, m_ok->sizeHint().height());
    const int statusHeight = kStatusHeight + shift;
    // The inner height is the design height plus whatever the buttons moved down, the buttons grew
    // and the status bar grew. Without any shift or growth it stays 203 or 129.
    const int height = (file ? kFileHeight : kChatHeight) - kFrameHeight +
                       (buttonsY - designButtonsY) + (buttonHeight - kButtonHeight) +
                       (statusHeight - kStatusHeight);
    // The buttons stand on either side of the middle with 16 pixels between them: at a width of
    // 440 they start at 122 and 228.
    m_ok->setGeometry(width / 2 - 8 - buttonWidth, buttonsY, buttonWidth, buttonHeight);
    m_close->setGeometry(width / 2 + 8, buttonsY, buttonWidth, buttonHeight);
    m_statusBar->setGeometry(0, height - statusHeight, width, statusHeight);
    // Fixes the size again on each call, so the window changes between the two layouts and can't
    // be resized by hand.
    setFixedSize(width, height);
}

bool DccReceiveWindow::showSendOffer(const QString& nick, const QString& ip, const QString& port,
                                     const QString& fileName, const QString& fileSize) {
    // Filled apart from m_offer, so a refused offer leaves the window and the offer shown in it
    // untouched.
    Offer offer;
    if (!checkOffer(QStringLiteral("SEND"), nick, ip, port, &fileSize, offer))
        return false;
    offer.fileName = fileName;
    // Has to precede setFileLayout, which takes the file name from m_offer.
    m_offer = offer;

    setWindowTitle(kFileCaption);
    setValue(m_headline, QStringLiteral("Пользователь хочет отправить вам файл через DCC"));
    fillCommon(offer, ip, port);
    // The tool tip gets the full name because the label may show it shortened in the middle.
    m_fileName->setToolTip(fileName);
    setValue(m_fileSize, fileSize);
    setValue(m_readableSize,
             QStringLiteral("( ") + brevlan::dcc::readableSize(offer.size) + QStringLiteral(" )"));
    // Places the rows, the shortened file name and the readable size.
    setFileLayout(true);
    // Clears the bar of an earlier transfer. The range for this file is set in startReceive.
    m_gauge->setValue(0);
    presentOffer();
    return true;
}

bool DccReceiveWindow::showChatOffer(const QString& nick, const QString& ip, const QString& port) {
    Offer offer;
    // The null pointer stands for the missing size, so only address and port are checked.
    if (!checkOffer(QStringLiteral("CHAT"), nick, ip, port, nullptr, offer))
        return false;
    // Replaces the whole offer, so no file name or size of an earlier one remains.
    m_offer = offer;

    setWindowTitle(kChatCaption);
    setValue(m_headline, QStringLiteral("Пользователь хочет пообщаться с вами через DCC чат"));
    fillCommon(offer, ip, port);
    setFileLayout(false);
    presentOffer();
    return true;
}

// Undoes what an earlier offer left behind: the disabled button, the closing caption set by
// endTransfer and the result in the status panel.
void DccReceiveWindow::presentOffer() {
    m_ok->setEnabled(true);
    m_close->setText(QStringLiteral("Отмена"));
    m_statusPanel->clear();
    show();
    raise();
}

// Shared by the resume and accept reports, which differ in the leading word. It writes a line to
// the active page and leaves the window and the receiver alone.
void DccReceiveWindow::reportTransfer(const QString& word, const QString& nick, const QString& port,
                                      const QString& fileName, const QString& position) {
    m_pages.addActiveLine(QString(IrcColorCode) + QStringLiteral("1") + word +
                          QStringLiteral(" ANick=") + nick + QStringLiteral(" APort=") + port +
                          QStringLiteral(" AFileName=") + fileName + QStringLiteral(" APosition=") +
                          position);
}

void DccReceiveWindow::reportResume(const QString& nick, const QString& port,
                                    const QString& fileName, const QString& position) {
    reportTransfer(QStringLiteral("IdIRCDCCResume"), nick, port, fileName, position);
}

void DccReceiveWindow::reportAccept(const QString& nick, const QString& port,
                                    const QString& fileName, const QString& position) {
    reportTransfer(QStringLiteral("IdIRCDCCAccept"), nick, port, fileName, position);
}

// "Принять": a chat offer only disables the button; a file offer asks where
// to store the file and then receives it. The offer is the one shown at the
// click, even when another arrives while the save dialog is open.
void DccReceiveWindow::acceptOffer() {
    // Disabled before the chooser opens, so a second click can't start another one for the same
    // offer. It stays disabled during and after the transfer; a cancelled chooser or a new offer
    // enables it again.
    m_ok->setEnabled(false);
    if (windowTitle() != kFileCaption)
        return;
    const Offer offer = m_offer;
    // The answer may come long after this method has returned, when the window could already be
    // gone. The guarded pointer is then null and the answer is dropped.
    QPointer<DccReceiveWindow> self(this);
    m_chooser(this, brevlan::dcc::proposedFileName(offer.fileName),
              [self, offer](const QString& path) {
                  if (!self)
                      return;
                  // An empty path means the user cancelled. The offer stays open and can be
                  // accepted again.
                  if (path.isEmpty()) {
                      self->m_ok->setEnabled(true);
                      return;
                  }
                  self->startReceive(offer, path);
              });
}

void DccReceiveWindow::startReceive(const Offer& offer, const QString& path) {
    // A zero-length offer still needs a range the gauge can show as full.
    m_gauge->setRange(0, qMax(offer.size, 1));
    m_gauge->setValue(0);
    m_receiver->start(offer.address, offer.port, path, offer.size);
}

// The common end of success and failure. The window stays open so that the result can be read, and
// the button now closes it instead of cancelling.
void DccReceiveWindow::endTransfer(const QString& statusText) {
    m_statusPanel->setText(statusText);
    m_close->setText(QStringLiteral("Закрыть"));
}

// The button's way out: stops the receiver before hiding. The window object remains for the next
// offer.
void DccReceiveWindow::closeTransfer() {
    m_receiver->abort();
    hide();
}

// Escape arrives here without passing through closeTransfer, so the receiver has to be stopped
// here too.
void DccReceiveWindow::reject() {
    m_receiver->abort();
    QDialog::reject();
}

// Covers the title bar's close button. For a visible window QDialog::closeEvent calls reject() in
// turn, so abort() runs a second time on this path.
void DccReceiveWindow::closeEvent(QCloseEvent* event) {
    m_receiver->abort();
    QDialog::closeEvent(event);
}

// The standard chooser remembers the folder of the last file saved.
SaveFileChooser DccReceiveWindow::dialogChooser() {
    // Owned jointly by the chooser and the handlers of its open dialogs, so the folder is
    // remembered between calls and outlives this function.
    auto lastFolder = std::make_shared<QString>();
    return [lastFolder](QWidget* parent, const QString& proposedName,
                        std::function<void(const QString& path)> done) {
        // Checked at each use, because the remembered folder may have been removed or its drive
        // unmounted since the last save.
        if (lastFolder->isEmpty() || !QDir(*lastFolder).exists())
            *lastFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        auto* dialog = new QFileDialog(parent);
        dialog->setObjectName(QStringLiteral("SaveDialog"));
        // The dialog deletes itself once closed, and its connections release done and the shared
        // values with it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(QStringLiteral("Все файлы (*)"));
        // Adds hidden entries to those listed, so existing files with such names can be seen when
        // a name is chosen.
        dialog->setFilter(dialog->filter() | QDir::Hidden);
        dialog->setDirectory(*lastFolder);
        dialog->selectFile(proposedName);
        // Blocks the receive window and its parents but not unrelated windows.
        dialog->setWindowModality(Qt::WindowModal);
        // fileSelected comes before accepted; exactly one answer reaches done.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [done, answered, lastFolder](const QString& path) {
                             // A repeated signal must not deliver a second path, which would start
                             // the receiver again.
                             if (*answered)
                                 return;
                             *answered = true;
                             *lastFolder = QFileInfo(path).absolutePath();
                             done(path);
                         });
        // finished follows both outcomes. After a chosen file the flag is already set and nothing
        // more happens; after a cancel this is the one answer, an empty path.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
            if (*answered)
                return;
            *answered = true;
            done(QString());
        });
        // Returns at once without a nested event loop; the result arrives through the connections
        // above.
        dialog->open();
    };
}
