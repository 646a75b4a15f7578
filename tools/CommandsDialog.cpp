/*
 * Builds the commands menu and turns what the user types into one IRC command. Most items call
 * prepare, which stores the chosen command as the window title; sendCommand later compares that
 * title with the same constants to decide what to send. Lines go out through the line sender,
 * except joining and parting, which run through the channel joiner with transport errors passed on
 * to the recovery object. Where a command has an echo or a log entry, it follows only after the
 * sender has reported success.
 */
#include "tools/CommandsDialog.h"

#include "engine/IrcCommands.h"
#include "engine/Transport.h"
#include "platform/QtText.h"
#include "view/ChannelJoiner.h"
#include "view/ConnectionRecovery.h"
#include "view/ConnectionState.h"
#include "view/Formatting.h"
#include "view/LineSender.h"
#include "view/LogAppender.h"
#include "view/PageDirectory.h"
#include "view/PageWriter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These titles are more than captions: sendCommand selects the command by comparing the window
// title with them. They must stay distinct, and prepare must be given the same constant that
// sendCommand tests.
const QString kAwayTitle = QStringLiteral("Включить режим AWAY");
const QString kJoinTitle = QStringLiteral("Зайти в канал");
const QString kPartTitle = QStringLiteral("Покинуть канал");
const QString kPrivateTitle = QStringLiteral("Послать приват");
const QString kNoticeTitle = QStringLiteral("Послать Notice");
const QString kActionTitle = QStringLiteral("Послать Action");
const QString kWhoisTitle = QStringLiteral("Whois пользователя (online)");
const QString kWhowasTitle = QStringLiteral("Whowas пользователя (offline)");
const QString kNickTitle = QStringLiteral("Сменить ник");
// A prefix, not a full title. The trailing blank belongs to it: the item's caption is appended
// directly and cut off again by the prefix length in sendCommand.
const QString kCtcpTitle = QStringLiteral("Послать CTCP запрос ");
const QString kChannelInfoTitle = QStringLiteral("Получить информацию о канале");
const QString kRegisterNickTitle = QStringLiteral("Зарегистрировать ник");
const QString kRegisterChannelTitle = QStringLiteral("Зарегистрировать канал");

// The CTCP items: menu caption and the query word sent.
struct CtcpItem {
    // The link between the clicked item and its query. sendCommand finds the row again by this
    // text, so captions must differ from one another.
    const char* caption;
    const char* word;
};
// The order here is the order in the submenu. A new row is enough to add a query, since both the
// menu and sendCommand loop over this table.
constexpr CtcpItem kCtcpItems[] = {
    {"Ping", "PING"},     {"Time", "TIME"},         {"Version", "VERSION"},
    {"Finger", "FINGER"}, {"UserInfo", "USERINFO"}, {"ClientInfo", "CLIENTINFO"},
    {"Source", "SOURCE"}, {"Sound", "SOUND"},
};

} // namespace

CommandsDialog::CommandsDialog(const CommandsServices& services, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services) {
    setObjectName(QStringLiteral("IrcCommandsForm"));
    setWindowTitle(QStringLiteral("Команды"));
    auto* layout = new QVBoxLayout(this);
    m_group = new QGroupBox(QStringLiteral("Рекомендации"), this);
    m_group->setObjectName(QStringLiteral("Irc_Commands_GroupBox"));
    auto* groupLayout = new QVBoxLayout(m_group);
    m_edit = new QLineEdit(m_group);
    m_edit->setObjectName(QStringLiteral("Irc_Commands_Edit"));
    m_edit->setMinimumWidth(360);
    // Routes the edit's key presses through eventFilter before the edit handles them itself.
    m_edit->installEventFilter(this);
    groupLayout->addWidget(m_edit);
    layout->addWidget(m_group);
    auto* hint = new QLabel(QStringLiteral("Все введенные данные разделяются пробелом"), this);
    hint->setObjectName(QStringLiteral("Irc_Commands_Label"));
    layout->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Irc_Commands_OK_Button"));
    // Enter in the edit presses the default button, which makes it the same as a click on OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Irc_Commands_Cancel_Button"));
    // An auto-default button becomes the default when it gets the focus, and Enter would then
    // cancel instead of send.
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The window follows its size hint, so it grows and shrinks with the prompt that prepare puts
    // in the group box.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &CommandsDialog::sendCommand);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A page counts as a channel when its caption starts with "#". On channel "#chat" the result is
// "#chat", or "#chat " with the blank, ready for the next word to be typed. On other pages it is a
// bare "#" without a blank, which sendCommand treats as nothing entered.
QString CommandsDialog::channelOrHash(bool withBlank) const {
    const QString caption = m_services.pages.activeCaption();
    if (!caption.startsWith(QLatin1Char('#')))
        return QStringLiteral("#");
    return withBlank ? caption + QLatin1Char(' ') : caption;
}

// Clears the menu first, so it can be filled again. The actions use this window as the context of
// their connections, which ends them when the window is destroyed.
void CommandsDialog::buildCommandsMenu(QMenu& menu) {
    menu.clear();
    menu.setObjectName(QStringLiteral("Irc_Commands_PopupMenu"));
    // Items that open the window: caption, title, prompt, starting text.
    auto windowItem = [this](QMenu& into, const QString& caption, const QString& title,
                             const QString& prompt, std::function<QString()> text) {
        QAction* action = into.addAction(caption);
        // The starting text is a function called at the click, not a string fixed here, because
        // the active page may change after the menu was built. An empty function, passed as {},
        // stands for an empty edit. Title, prompt and function are captured by value since the
        // parameters are gone by then.
        connect(action, &QAction::triggered, this,
                [this, title, prompt, text] { prepare(title, prompt, text ? text() : QString()); });
        return action;
    };
    // The line is complete when the menu is built and is kept as a copy. That suits commands
    // without parameters; one that depends on the active page would go stale.
    auto immediateItem = [this](QMenu& into, const QString& caption, const std::string& line) {
        QAction* action = into.addAction(caption);
        connect(action, &QAction::triggered, this, [this, line] { sendImmediate(line); });
        return action;
    };
    // These are called at each click through windowItem. The variant with a blank serves commands
    // that expect more words after the channel name.
    const auto channel = [this] { return channelOrHash(false); };
    const auto channelBlank = [this] { return channelOrHash(true); };
    const auto hash = [] { return QStringLiteral("#"); };

    QMenu* away = menu.addMenu(QStringLiteral("Режим AWAY"));
    windowItem(*away, QStringLiteral("Включить"), kAwayTitle,
               QStringLiteral("Введите текст сообщения"), {});
    immediateItem(*away, QStringLiteral("Выключить"), brevlan::irc::away());
    windowItem(menu, QStringLiteral("Зайти в канал"), kJoinTitle,
               QStringLiteral("Введите имя канала (и пароль если необходимо)"), hash);
    windowItem(menu, QStringLiteral("Покинуть канал"), kPartTitle,
               QStringLiteral("Введите имя канала"), channel);
    windowItem(menu, QStringLiteral("Послать приват"), kPrivateTitle,
               QStringLiteral("Введите ник пользователя и текст сообщения"), {});
    windowItem(menu, QStringLiteral("Послать Notice"), kNoticeTitle,
               QStringLiteral("Введите ник пользователя или имя канала и текст сообщения"), {});
    windowItem(menu, QStringLiteral("Послать Action"), kActionTitle,
               QStringLiteral("Введите имя канала и текст сообщения"), channelBlank);
    windowItem(menu, QStringLiteral("Whois пользователя (online)"), kWhoisTitle,
               QStringLiteral("Введите ник пользователя"), {});
    windowItem(menu, QStringLiteral("Whowas пользователя (offline)"), kWhowasTitle,
               QStringLiteral("Введите ник пользователя"), {});
    windowItem(menu, QStringLiteral("Сменить ник"), kNickTitle, QStringLiteral("Введите новый ник"),
               {});
    QMenu* ctcp = menu.addMenu(QStringLiteral("Послать CTCP запрос"));
    for (const CtcpItem& item : kCtcpItems) {
        QAction* action = ctcp->addAction(QLatin1String(item.caption));
        // One handler for all eight: the title comes from the clicked caption.
        // Some desktops (KDE Plasma) write accelerator marks ("&") into the
        // texts of every menu; iconText() is the caption without them.
        connect(action, &QAction::triggered, this, [this, action] {
            // Clicking "Ping" gives a title that ends in "Ping". sendCommand takes that ending and
            // looks it up in kCtcpItems, so an accelerator mark left in the title would make the
            // lookup fail.
            prepare(kCtcpTitle + action->iconText(),
                    QStringLiteral("Введите ник пользователя или имя канала"), QString());
        });
    }
    windowItem(menu, QStringLiteral("Получить информацию о канале"), kChannelInfoTitle,
               QStringLiteral("Введите имя канала"), channel);
    immediateItem(menu, QStringLiteral("Получить список серверов сети"), brevlan::irc::links());
    immediateItem(menu, QStringLiteral("Получить данные админа сервера"), brevlan::irc::admin());
    windowItem(menu, QStringLiteral("Зарегистрировать ник"), kRegisterNickTitle,
               QStringLiteral("Введите пароль и E-mail"), {});
    windowItem(menu, QStringLiteral("Зарегистрировать канал"), kRegisterChannelTitle,
               QStringLiteral("Введите имя канала, пароль и описание канала"), channelBlank);
}

void CommandsDialog::popUpCommandsMenu(QMenu& menu, const QPoint& globalPos) {
    // The connection is tested when the menu is asked for, not again when an item is clicked.
    // After that a lost connection shows up through the send itself.
    if (!m_services.connection.isConnected()) {
        m_services.writer.addActiveLine(QString(IrcColorCode) +
                                        QStringLiteral("4Вы не подключены к IRC серверу"));
        return;
    }
    // popup() returns at once, so the menu must outlive this call.
    menu.popup(globalPos);
}

// The title is the command: one that matches no constant makes sendCommand close the window
// without sending. Any text left from an earlier use is replaced.
void CommandsDialog::prepare(const QString& title, const QString& prompt, const QString& text) {
    setWindowTitle(title);
    m_group->setTitle(prompt);
    m_edit->setText(text);
    // Puts the cursor behind the starting text without selecting it. With "#chat " in the edit,
    // typing adds to the text instead of replacing it.
    m_edit->end(false);
    // Set before show(), because a change of modality doesn't take effect while a window is
    // visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    m_edit->setFocus();
}

// Joining and parting go through the engine's own operations; their write
// failure takes the same road as a direct write's.
void CommandsDialog::engineSend(const std::function<void()>& operation) {
    // Only TransportError is turned into a reconnect, with its message as the reason. Other
    // exceptions pass through to the caller.
    try {
        operation();
    } catch (const brevlan::TransportError& error) {
        m_services.recovery.reconnect(QString::fromUtf8(error.what()));
    }
}

void CommandsDialog::sendImmediate(const std::string& line) {
    m_services.sender.send(line);
}

// Splits the text once, then takes the branch whose title matches. Commands with a target and a
// message use first and rest; those that need no split here pass the text on whole.
void CommandsDialog::sendCommand() {
    const QString text = m_edit->text();
    const QString title = windowTitle();
    // A lone "#" is the untouched starting text of a page that is no channel. It closes the window
    // like an empty edit, with nothing sent.
    if (text.isEmpty() || text == QLatin1String("#")) {
        accept();
        return;
    }
    // first: the text before the first blank (empty when there is none);
    // rest: the text after it (the whole text when there is none).
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // "bob hello there" gives first "bob" and rest "hello there". Only the first blank splits, so
    // later blanks stay in the message.
    const QString first = blank < 0 ? QString() : text.left(blank);
    const QString rest = blank < 0 ? text : text.mid(blank + 1);
    const QString colour(IrcColorCode);

    namespace irc = brevlan::irc;
    using brevlan::toUtf8;
    // The signal follows a successful send only, so a listener doesn't take over an away text that
    // wasn't sent.
    if (title == kAwayTitle) {
        if (m_services.sender.send(irc::away(toUtf8(text))))
            emit awayMessageSet(text);
    } else if (title == kJoinTitle) {
        // "#channel key": the key after the first blank.
        const QString key = blank < 0 ? QString() : rest;
        // The halves need care here, because first is empty when there is no blank. "#chat" joins
        // without a key, "#chat abc" joins "#chat" with the key "abc".
        const QString channel = blank < 0 ? text : first;
        engineSend([&] { m_services.joiner.joinChannel(channel, key); });
    } else if (title == kPartTitle) {
        engineSend([&] { m_services.joiner.partChannel(text); });
    } else if (title == kPrivateTitle) {
        if (m_services.sender.send(irc::privmsg(toUtf8(first), toUtf8(rest)))) {
            m_services.writer.addActiveLine(colour + QStringLiteral("1<") + first +
                                            QStringLiteral("> ") + rest);
            m_services.logs.appendLog(first, first, rest);
        }
    } else if (title == kNoticeTitle) {
        if (m_services.sender.send(irc::notice(toUtf8(first), toUtf8(rest))))
            m_services.writer.addActiveLine(colour + QStringLiteral("7* - ") + first +
                                            QStringLiteral(" - ") + rest);
    } else if (title == kActionTitle) {
        // Unlike a private message, the echo and the log entry carry the user's own nick, since an
        // action reads as a sentence about its sender.
        if (m_services.sender.send(irc::action(toUtf8(first), toUtf8(rest)))) {
            const QString nick = m_services.connection.ownNick();
            m_services.writer.addActiveLine(colour + QStringLiteral("6* ") + nick +
                                            QLatin1Char(' ') + rest);
            m_services.logs.appendLog(first, nick, rest);
        }
    } else if (title == kWhoisTitle) {
        m_services.sender.send(irc::whois(toUtf8(text)));
    } else if (title == kWhowasTitle) {
        m_services.sender.send(irc::whowas(toUtf8(text)));
    } else if (title == kNickTitle) {
        m_services.sender.send(irc::nick(toUtf8(text)));
    } else if (title.startsWith(kCtcpTitle)) {
        // Takes the caption from behind the prefix, "Ping" for example, and sends the query word
        // of its row. If no row has that caption, nothing is sent.
        const QString caption = title.mid(kCtcpTitle.size());
        for (const CtcpItem& item : kCtcpItems)
            if (caption == QLatin1String(item.caption))
                m_services.sender.send(irc::ctcpQuery(toUtf8(text), item.word));
    } else if (title == kChannelInfoTitle) {
        m_services.sender.send(irc::channelInfo(toUtf8(text)));
    } else if (title == kRegisterNickTitle) {
        m_services.sender.send(irc::registerNick(toUtf8(text)));
    } else if (title == kRegisterChannelTitle) {
        m_services.sender.send(irc::registerChannel(toUtf8(text)));
    }
    // Reached whether or not the send succeeded, so the window closes after a failure too.
    accept();
}

// Ctrl+B, Ctrl+K, Ctrl+R and Ctrl+U in the edit insert formatting codes.
bool CommandsDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event type is checked before the cast to QKeyEvent, which is valid only for key events.
    // Returning true for a handled key keeps the edit from acting on it as well.
    if (watched == m_edit && event->type() == QEvent::KeyPress)
        if (insertFormatKey(nullptr, m_edit, static_cast<QKeyEvent*>(event)))
            return true;
    return QDialog::eventFilter(watched, event);
}
