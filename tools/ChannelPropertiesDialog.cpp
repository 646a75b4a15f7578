/*
 * Builds the window for a channel's topic, bans and modes and turns its buttons into IRC commands
 * for the channel of the active page. Commands go out through the sender and nothing waits for a
 * result: the server's replies arrive later in banListReply and channelModeReply, which fill the
 * widgets. The server's last mode answer is kept in m_reported, and applyModes compares the check
 * boxes with it to send differences only. Old contents are therefore cleared before each new
 * request, at opening and after every change.
 */
#include "tools/ChannelPropertiesDialog.h"

#include "engine/IrcCommands.h"
#include "platform/DataFolder.h"
#include "platform/QtText.h"
#include "view/ConnectionState.h"
#include "view/Formatting.h"
#include "view/LineSender.h"
#include "view/PageDirectory.h"
#include "view/PageWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <climits>

namespace irc = brevlan::irc;
using brevlan::toUtf8;

namespace {

// The mode check boxes in the order of the window (and of the index below).
struct ModeBox {
    // Names the mode in the protocol and also finds its box: modeBox searches by it, and it forms
    // the box's object name and tool tip.
    char letter;
    const char* caption;
};
// The position here is both the index in m_modeBoxes and the grid row. The limit and key inputs
// are placed in rows 6 and 7 by number, so l and k must stay at those positions, or the inputs
// will stand beside the wrong boxes.
constexpr ModeBox kModes[8] = {
    {'t', "Топик меняют только операторы"},
    {'n', "Блокировка от внешних сообщений"},
    {'i', "Только по приглашению"},
    {'m', "Модерируемый"},
    {'p', "Приватный"},
    {'s', "Защита ников пользователей"},
    {'l', "Максимальное кол-во пользователей"},
    {'k', "Пароль"},
};
// The six modes without a parameter, in the order the lines list them.
constexpr const char* kPlainModes = "tnimps";

// In a QDialog push buttons are auto-default, and Enter in an edit would press one of them.
// Turning that off keeps Enter in the topic, mask or key edit from sending a command.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// The topic history list shows each topic without its formatting codes
// (which would show as boxes and digits); the items keep the codes, so a
// topic picked from the list goes into the edit, and to the server, as it was.
class PlainTopicDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the drawn text is changed; the model's string, which the combo box copies into its
    // edit, is not touched.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return QStyledItemDelegate::displayText(stripFormatting(value.toString()), locale);
    }
};

QFrame* sunkenPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

} // namespace

// Only builds and connects the widgets; nothing is sent to the server before openForActivePage.
ChannelPropertiesDialog::ChannelPropertiesDialog(const brevlan::DataFolder& folder,
                                                 const ChannelPropertiesServices& services,
                                                 QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_folder(folder), m_services(services) {
    setObjectName(QStringLiteral("IrcChannelSettingsForm"));
    setWindowTitle(QStringLiteral("Свойства канала"));
    auto* layout = new QVBoxLayout(this);

    // Topic.
    auto* topicGroup = new QGroupBox(QStringLiteral("Топик"), this);
    topicGroup->setObjectName(QStringLiteral("IrcChannelSettings_Topic_GroupBox"));
    auto* topicRow = new QHBoxLayout(topicGroup);
    m_topic = new QComboBox(topicGroup);
    m_topic->setObjectName(QStringLiteral("IrcChannelSettings_Topic_ComboBox"));
    m_topic->setEditable(true);
    // Otherwise Enter in the edit would add the typed text to the history list.
    m_topic->setInsertPolicy(QComboBox::NoInsert);
    m_topic->setMinimumWidth(320);
    // The window keeps its width whatever the topics' length (the layout fixes
    // the window at its size hint, which would otherwise follow the longest).
    m_topic->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_topic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_topic->lineEdit()->installEventFilter(this);
    m_topic->setItemDelegate(new PlainTopicDelegate(m_topic));
    auto* topicButton =
        makeButton(topicGroup, "IrcChannelSettings_Topic_Button", QStringLiteral("Изменить"));
    topicRow->addWidget(m_topic, 1);
    topicRow->addWidget(topicButton);
    layout->addWidget(topicGroup);

    // Bans.
    auto* banGroup = new QGroupBox(QStringLiteral("Баны"), this);
    banGroup->setObjectName(QStringLiteral("IrcChannelSettings_Ban_GroupBox"));
    auto* banGrid = new QGridLayout(banGroup);
    m_bans = new QListWidget(banGroup);
    m_bans->setObjectName(QStringLiteral("IrcChannelSettings_Ban_ListBox"));
    // The ban methods look at the first selected item alone, which relies on there being at most
    // one.
    m_bans->setSelectionMode(QAbstractItemView::SingleSelection);
    m_bans->setFixedHeight(150);
    auto* refreshPanel = sunkenPanel(banGroup);
    auto* refreshLayout = new QVBoxLayout(refreshPanel);
    auto* refreshButton = makeButton(refreshPanel, "IrcChannelSettings_Ban_Refresh_Button",
                                     QStringLiteral("Обновить"));
    refreshButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    refreshLayout->addWidget(refreshButton);
    auto* editPanel = sunkenPanel(banGroup);
    auto* editLayout = new QVBoxLayout(editPanel);
    auto* deleteButton =
        makeButton(editPanel, "IrcChannelSettings_Ban_Delete_Button", QStringLiteral("Удалить"));
    auto* editButton = makeButton(editPanel, "IrcChannelSettings_Ban_Edit_Button",
                                  QStringLiteral("Редактировать"));
    editLayout->addWidget(deleteButton);
    editLayout->addWidget(editButton);
    m_banEdit = new QLineEdit(banGroup);
    m_banEdit->setObjectName(QStringLiteral("IrcChannelSettings_Ban_Edit"));
    auto* banApply =
        makeButton(banGroup, "IrcChannelSettings_Ban_Apply_Button", QStringLiteral("Применить"));
    banGrid->addWidget(m_bans, 0, 0, 2, 1);
    banGrid->addWidget(refreshPanel, 0, 1);
    banGrid->addWidget(editPanel, 1, 1);
    banGrid->addWidget(m_banEdit, 2, 0);
    banGrid->addWidget(banApply, 2, 1);
    layout->addWidget(banGroup);

    // Modes.
    m_modeGroup = new QGroupBox(QStringLiteral("MODE"), this);
    m_modeGroup->setObjectName(QStringLiteral("IrcChannelSettings_Mode_GroupBox"));
    auto* modeGrid = new QGridLayout(m_modeGroup);
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kModes[i].caption), m_modeGroup);
        box->setObjectName(QStringLiteral("IrcChannelSettings_Mode_%1_CheckBox")
                               .arg(QLatin1Char(kModes[i].letter)));
        box->setToolTip(QString(QLatin1Char(kModes[i].letter)));
        m_modeBoxes[i] = box;
        modeGrid->addWidget(box, i, 0);
    }
    m_limit = new QSpinBox(m_modeGroup);
    m_limit->setObjectName(QStringLiteral("IrcChannelSettings_Mode_l_SpinEdit"));
    // The default range of a QSpinBox ends at 99. A reported limit of 150 would be cut to 99 in
    // the box while m_reported keeps 150, and applyModes would then send a limit the user never
    // changed.
    m_limit->setRange(INT_MIN, INT_MAX);
    m_key = new QLineEdit(m_modeGroup);
    m_key->setObjectName(QStringLiteral("IrcChannelSettings_Mode_k_Edit"));
    modeGrid->addWidget(m_limit, 6, 1);
    modeGrid->addWidget(m_key, 7, 1);
    auto* modeApply = makeButton(m_modeGroup, "IrcChannelSettings_Mode_Apply_Button",
                                 QStringLiteral("Применить"));
    modeGrid->addWidget(modeApply, 8, 0, 1, 2);
    layout->addWidget(m_modeGroup);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(topicButton, &QPushButton::clicked, this, &ChannelPropertiesDialog::applyTopic);
    connect(refreshButton, &QPushButton::clicked, this, &ChannelPropertiesDialog::refreshBans);
    connect(deleteButton, &QPushButton::clicked, this, &ChannelPropertiesDialog::deleteBan);
    connect(editButton, &QPushButton::clicked, this, &ChannelPropertiesDialog::editBan);
    connect(m_bans, &QListWidget::itemDoubleClicked, this, &ChannelPropertiesDialog::editBan);
    connect(banApply, &QPushButton::clicked, this, &ChannelPropertiesDialog::applyBan);
    connect(modeApply, &QPushButton::clicked, this, &ChannelPropertiesDialog::applyModes);
}

// Read afresh for each command and not stored, so commands go to whichever page is active at that
// moment. The check for a leading # is made only at opening.
QString ChannelPropertiesDialog::channel() const {
    return m_services.pages.activeCaption();
}

// A failed write has already gone to Reconnect; the caller carries on.
void ChannelPropertiesDialog::send(const std::string& line) {
    m_services.sender.send(line);
}

// Gives null for a letter that is not in kModes. Callers use the result unchecked, so each letter
// of kPlainModes, as well as k and l, must have an entry there.
QCheckBox* ChannelPropertiesDialog::modeBox(QChar letter) const {
    for (int i = 0; i < 8; ++i)
        if (QLatin1Char(kModes[i].letter) == letter)
            return m_modeBoxes[i];
    return nullptr;
}

// Returns false without showing the window when there is no connection or the active page is not a
// channel; the reason is then written into the active page. Otherwise it empties the widgets,
// requests bans and modes, and shows the window, which fills as the replies come in.
bool ChannelPropertiesDialog::openForActivePage() {
    if (!m_services.connection.isConnected()) {
        m_services.writer.addActiveLine(QString(IrcColorCode) +
                                        QStringLiteral("4Вы не подключены к IRC серверу"));
        return false;
    }
    const QString caption = m_services.pages.activeCaption();
    if (!caption.startsWith(QLatin1Char('#'))) {
        m_services.writer.addActiveLine(QString(IrcColorCode) +
                                        QStringLiteral("4Переключитесь на вкладку канала"));
        return false;
    }
    setWindowTitle(QStringLiteral("Свойства канала ") + caption);

    // What an earlier opening left, perhaps for another channel, goes first. It must happen before
    // the requests, because the replies only add to the widgets or overwrite parts of them.
    m_topic->clear();
    m_topic->setEditText(QString());
    m_banEdit->clear();
    m_key->clear();
    clearModes();
    m_modeGroup->setTitle(QStringLiteral("MODE"));
    loadTopicHistory();
    refreshBans();
    send(irc::mode(toUtf8(channel())));

    // Qt applies a modality when the window is next shown, so this precedes show. Blocking the
    // other windows also keeps a click there from changing the page that channel() reads.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    return true;
}

bool ChannelPropertiesDialog::isShowing() const {
    return isVisible();
}

void ChannelPropertiesDialog::clearModes() {
    for (QCheckBox* box : m_modeBoxes)
        box->setChecked(false);
    // The limit box shows nothing until the server's answer fills it; an
    // empty box counts as 0.
    m_limit->setValue(0);
    // Clears the displayed text only, the value staying 0. It has to follow setValue, which writes
    // the number back into the box.
    m_limit->clear();
    // Until the server answers again, nothing is known to be set.
    m_reported = ReportedModes{};
}

// With no path or no file yet, the list and the edit stay empty, which is not an error.
void ChannelPropertiesDialog::loadTopicHistory() {
    const QString path = m_folder.topicFile(m_services.connection.serverHost(), channel());
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QStringList topics =
        brevlan::loadTextLines(path, nullptr, m_services.connection.serverFileEncoding());
    m_topic->addItems(topics);
    // Adding items to the emptied box selects the first one, so the last line of the file is put
    // into the edit afterwards.
    if (!topics.isEmpty())
        m_topic->setEditText(topics.last());
}

// Called for one ban at a time and appends it. The first word is skipped and the second is the
// mask: "#room *!*@host nick" adds "*!*@host". A reply of fewer than two words adds nothing.
void ChannelPropertiesDialog::banListReply(const QString& replyText) {
    const QStringList words = replyText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2)
        m_bans->addItem(words[1]);
}

// Everything after the first space is the mode text. For "#room +ntlk 25 secret" the letters are
// "+ntlk", the boxes t, n, l and k get checked, the limit becomes 25 and the key "secret". The
// same values go into m_reported, where applyModes will look for differences. Without a space
// there are no letters, and the server counts as having nothing set.
void ChannelPropertiesDialog::channelModeReply(const QString& replyText) {
    const qsizetype space = replyText.indexOf(QLatin1Char(' '));
    const QString modes = space < 0 ? QString() : replyText.mid(space + 1);
    const QStringList words = modes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString letters = words.value(0);
    m_reported = ReportedModes{};
    for (const char* p = kPlainModes; *p; ++p)
        if (letters.contains(QLatin1Char(*p), Qt::CaseInsensitive)) {
            modeBox(QLatin1Char(*p))->setChecked(true);
            // Collected in the order of kPlainModes, not of the reply: "+nt" is kept as "tn". Only
            // membership is tested later, so the order has no effect.
            m_reported.plain.append(QLatin1Char(*p));
        }
    // The parameters belong to k and l in the order these letters appear.
    int param = 1;
    for (QChar c : letters) {
        if (c == u'l') {
            modeBox(u'l')->setChecked(true);
            m_reported.limited = true;
            if (param < words.size()) {
                bool ok = false;
                const int limit = words[param].toInt(&ok, 10);
                if (ok) {
                    m_limit->setValue(limit);
                    m_reported.limit = limit;
                }
            }
            // Moves on even when the word was not a number, so that a key after it still gets its
            // own word: "+lk x secret" leaves the limit box alone and takes "secret" as the key.
            ++param;
        } else if (c == u'k') {
            modeBox(u'k')->setChecked(true);
            m_reported.keyed = true;
            if (param < words.size()) {
                m_key->setText(words[param]);
                m_reported.key = words[param];
            }
            ++param;
        }
    }
    m_modeGroup->setTitle(QStringLiteral("MODE ") + modes);
}

// The text goes out with its formatting codes. An empty edit sends nothing.
void ChannelPropertiesDialog::applyTopic() {
    const QString text = m_topic->currentText();
    if (!text.isEmpty())
        send(irc::topic(toUtf8(channel()), toUtf8(text)));
}

// A +b without a mask asks for the list and sets nothing. The old entries go first because
// banListReply appends; the list then stays empty until the replies arrive.
void ChannelPropertiesDialog::refreshBans() {
    m_bans->clear();
    send(irc::mode(toUtf8(channel()), "+b"));
}

// Only copies the mask into the edit. The item remains selected, and that is what makes applyBan
// replace this mask instead of adding another.
void ChannelPropertiesDialog::editBan() {
    const auto selected = m_bans->selectedItems();
    if (!selected.isEmpty())
        m_banEdit->setText(selected.first()->text());
}

void ChannelPropertiesDialog::deleteBan() {
    const auto selected = m_bans->selectedItems();
    if (selected.isEmpty())
        return;
    send(irc::mode(toUtf8(channel()), "-b", toUtf8(selected.first()->text())));
    // Must come after the mask has been read, since refreshing clears the list and its items. The
    // request also follows the removal to the server, so the list it returns can reflect it.
    refreshBans();
}

// Without a selection the edit's mask is added; with one, the selected mask
// is replaced by the edited one (removal first).
void ChannelPropertiesDialog::applyBan() {
    const auto selected = m_bans->selectedItems();
    if (!selected.isEmpty())
        send(irc::mode(toUtf8(channel()), "-b", toUtf8(selected.first()->text())));
    send(irc::mode(toUtf8(channel()), "+b", toUtf8(m_banEdit->text())));
    m_banEdit->clear();
    // The selection disappears along with the old items, so the next use of the button adds a mask
    // unless the user selects one again.
    refreshBans();
}

// Sends only the modes whose boxes differ from the server's last answer
// (with none, from nothing set): a server may refuse a mode it does not know,
// even to unset it. A key or limit is sent when it is set anew or changed.
void ChannelPropertiesDialog::applyModes() {
    // Suppose the server reported t, n and the key "old", and the user leaves n, checks i and
    // unchecks t and k. Then set is "i", unset is "tk", and one line carries "+i-tk" with "old" as
    // its parameter. If no box differs, change stays empty and that line is not sent.
    QString set;
    QString unset;
    for (const char* p = kPlainModes; *p; ++p) {
        const QChar letter = QLatin1Char(*p);
        const bool checked = modeBox(letter)->isChecked();
        if (checked != m_reported.plain.contains(letter))
            (checked ? set : unset).append(letter);
    }
    const bool keyed = modeBox(u'k')->isChecked();
    const bool limited = modeBox(u'l')->isChecked();
    // The blank text is tested because value() still returns a number when the box shows nothing.
    const int limit = m_limit->cleanText().isEmpty() ? 0 : m_limit->value();
    // The text of the key edit counts only while its box is checked; typing a key without checking
    // k sends nothing.
    const bool keyChanged = keyed && (!m_reported.keyed || m_key->text() != m_reported.key);
    const bool limitChanged = limited && (!m_reported.limited || limit != m_reported.limit);
    QString unsetKey;
    if (!keyed && m_reported.keyed) {
        unset.append(u'k');
        // Removing a key takes a parameter, and it is the key the server reported, not the edit's
        // text, which the user may have altered. Removing a limit takes none.
        unsetKey = m_reported.key;
    }
    if (!limited && m_reported.limited)
        unset.append(u'l');

    const std::string target = toUtf8(channel());
    QString change;
    if (!set.isEmpty())
        change += u'+' + set;
    if (!unset.isEmpty())
        change += u'-' + unset;
    if (!change.isEmpty())
        send(irc::modeWithParameters(target, toUtf8(change), toUtf8(unsetKey)));
    // A new key or limit has its own line, apart from the combined one, so each parameter stands
    // beside its own letter.
    if (keyChanged)
        send(irc::mode(target, "+k", toUtf8(m_key->text())));
    if (limitChanged)
        send(irc::mode(target, "+l", std::to_string(limit)));

    // The window does not assume that the server accepted the changes: it forgets the boxes and
    // asks again, and the answer shows what is really set. This has to wait until the lines above
    // are sent, as they read the widgets and m_reported.
    clearModes();
    m_key->clear();
    send(irc::mode(target));
}

// Ctrl+B, Ctrl+K, Ctrl+R and Ctrl+U in the topic insert formatting codes.
bool ChannelPropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_topic->lineEdit() && event->type() == QEvent::KeyPress)
        if (insertFormatKey(m_topic, nullptr, static_cast<QKeyEvent*>(event)))
            return true;
    return QDialog::eventFilter(watched, event);
}
