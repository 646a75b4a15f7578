#include "bot/BotWindow.h"

#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/QtText.h"

#include <QCheckBox>
#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("IRC_Bot");
// Marks a list whose file exists but could not be read at start.
const char* const kUnreadList = "brevlanUnreadList";

// Command texts and the captions of their check boxes, which are also the
// descriptions the help command sends.
struct CommandDefault {
    const char16_t* text;
    const char16_t* caption;
};
constexpr CommandDefault kCommands[4] = {
    {u"!?", u"Количество пользователей на канале"},
    {u"!ж", u"Дать Voice пользователю"},
    {u"!м", u"Убрать Voice у пользователя"},
    {u"!help", u"Справка по камандам"},
};

QPlainTextEdit* makeList(const QString& name) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(name);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(false); // Tab is typed into the list
    memo->setFixedHeight(96);        // about six lines
    return memo;
}

QCheckBox* makeCheckBox(const QString& name, const QString& caption, bool checked = false) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

QLineEdit* makeEdit(const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    return edit;
}

} // namespace

struct BotWindow::Controls {
    QCheckBox* bot = nullptr;
    QRadioButton* allChannels = nullptr;
    QRadioButton* oneChannel = nullptr;
    QLineEdit* channel = nullptr;
    QCheckBox* kick = nullptr;
    QPlainTextEdit* kickMemo = nullptr;
    QLineEdit* kickReason = nullptr;
    QCheckBox* op = nullptr;
    QPlainTextEdit* opMemo = nullptr;
    QCheckBox* voice = nullptr;
    QPlainTextEdit* voiceMemo = nullptr;
    QLineEdit* commandEdit[4] = {};
    QCheckBox* commandCheck[4] = {};
};

BotWindow::BotWindow(QWidget* parent) : BotWindow(QCoreApplication::applicationDirPath(), parent) {}

BotWindow::BotWindow(const QString& folder, QWidget* parent)
    : BotWindow(brevlan::DataFolder(folder), parent) {}

BotWindow::BotWindow(const brevlan::DataFolder& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_c(new Controls) {
    setObjectName(QStringLiteral("IrcBotForm"));
    buildWindow();
    loadSettings();
}

BotWindow::~BotWindow() = default;

void BotWindow::buildWindow() {
    setWindowTitle(QStringLiteral("Настройки IRC Бота"));
    // A tool window on top of the main window with only a close box.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);

    m_c->bot = makeCheckBox(QStringLiteral("IrcBot_CheckBox"), QStringLiteral("Включить бота"));
    column->addWidget(m_c->bot);

    auto* modePanel = new QFrame;
    modePanel->setObjectName(QStringLiteral("IrcBot_Panel"));
    modePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* modeGrid = new QGridLayout(modePanel);
    m_c->allChannels = new QRadioButton(QStringLiteral("Для всех каналов"));
    m_c->allChannels->setObjectName(QStringLiteral("IrcBot_Channels_RadioButton"));
    m_c->oneChannel = new QRadioButton(QStringLiteral("Для одного канала"));
    m_c->oneChannel->setObjectName(QStringLiteral("IrcBot_Channel_RadioButton"));
    m_c->oneChannel->setChecked(true);
    m_c->channel = makeEdit(QStringLiteral("IrcBot_Channel_Edit"), QStringLiteral("#"));
    modeGrid->addWidget(m_c->allChannels, 0, 0);
    modeGrid->addWidget(m_c->oneChannel, 1, 0);
    modeGrid->addWidget(m_c->channel, 1, 1);
    column->addWidget(modePanel);

    auto* kickGroup =
        new QGroupBox(QStringLiteral("Кикать пользователей за использование слов из списка"));
    kickGroup->setObjectName(QStringLiteral("IrcBot_Kick_GroupBox"));
    auto* kickColumn = new QVBoxLayout(kickGroup);
    m_c->kick = makeCheckBox(QStringLiteral("IrcBot_Kick_CheckBox"), QStringLiteral("Включить"));
    m_c->kickMemo = makeList(QStringLiteral("IrcBot_Kick_Memo"));
    auto* reasonLabel = new QLabel(QStringLiteral("Причина кика:"));
    reasonLabel->setObjectName(QStringLiteral("IrcBot_Kick_Label"));
    m_c->kickReason = makeEdit(QStringLiteral("IrcBot_Kick_Edit"),
                               QStringLiteral("Использование запрещенных слов"));
    reasonLabel->setBuddy(m_c->kickReason);
    kickColumn->addWidget(m_c->kick);
    kickColumn->addWidget(m_c->kickMemo);
    kickColumn->addWidget(reasonLabel);
    kickColumn->addWidget(m_c->kickReason);
    column->addWidget(kickGroup);

    auto addNickGroup = [&](const QString& title, const QString& prefix, QCheckBox*& box,
                            QPlainTextEdit*& memo) {
        auto* group = new QGroupBox(title);
        group->setObjectName(prefix + QStringLiteral("_GroupBox"));
        auto* groupColumn = new QVBoxLayout(group);
        box = makeCheckBox(prefix + QStringLiteral("_CheckBox"), QStringLiteral("Включить"));
        memo = makeList(prefix + QStringLiteral("_Memo"));
        groupColumn->addWidget(box);
        groupColumn->addWidget(memo);
        column->addWidget(group);
    };
    addNickGroup(QStringLiteral("Давать +o пользователям из списка"), QStringLiteral("IrcBot_Op"),
                 m_c->op, m_c->opMemo);
    addNickGroup(QStringLiteral("Давать +v пользователям из списка"),
                 QStringLiteral("IrcBot_Voice"), m_c->voice, m_c->voiceMemo);

    auto* commandGroup = new QGroupBox(QStringLiteral("Команды для пользователей"));
    commandGroup->setObjectName(QStringLiteral("IrcBot_Commands_GroupBox"));
    auto* commandGrid = new QGridLayout(commandGroup);
    for (int i = 0; i < 4; ++i) {
        const QString prefix = QStringLiteral("IrcBot_Commands_%1").arg(i + 1);
        m_c->commandEdit[i] =
            makeEdit(prefix + QStringLiteral("_Edit"), QString::fromUtf16(kCommands[i].text));
        m_c->commandEdit[i]->setMaximumWidth(80);
        m_c->commandCheck[i] = makeCheckBox(prefix + QStringLiteral("_CheckBox"),
                                            QString::fromUtf16(kCommands[i].caption));
        commandGrid->addWidget(m_c->commandEdit[i], i, 0);
        commandGrid->addWidget(m_c->commandCheck[i], i, 1);
    }
    column->addWidget(commandGroup);
    column->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("IrcBot_ScrollBox"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Sized to its contents; where the screen is smaller the scroll box takes over.
    QSize size = content->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(), 0);
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

// ---- Config.ini and the lists ------------------------------------------------

void BotWindow::loadSettings() {
    const brevlan::DataFolder& data = m_folder;
    const brevlan::IniFile ini(data.configIni());
    auto readBool = [&](const char* key, QAbstractButton* button) {
        const bool checked = ini.readBool(kSection, QLatin1String(key), button->isChecked());
        // Both mode buttons are stored, and a file may hold both off: an
        // exclusive radio button refuses to be unchecked, so it is let go of
        // its group for that. The bot then serves no channel, as stored.
        const bool exclusive = button->autoExclusive();
        if (!checked && exclusive)
            button->setAutoExclusive(false);
        button->setChecked(checked);
        button->setAutoExclusive(exclusive);
    };
    auto readText = [&](const char* key, QLineEdit* edit) {
        edit->setText(ini.readString(kSection, QLatin1String(key), edit->text()));
    };
    auto readList = [&](const char* file, QPlainTextEdit* memo) {
        bool ok = false;
        const QString path = data.botFile(QLatin1String(file));
        const QStringList lines = brevlan::loadTextLines(path, &ok);
        if (ok) {
            setMemoLines(memo, lines);
            MemoSorter(memo->objectName());
        }
        // A list that exists but could not be read must not be replaced by
        // the empty list shown for it, unless the user writes a new one.
        memo->document()->setModified(false);
        memo->setProperty(kUnreadList, !ok && QFileInfo::exists(path));
    };

    readBool("On", m_c->bot);
    readBool("Channels", m_c->allChannels);
    readBool("Channel", m_c->oneChannel);
    readText("ChannelName", m_c->channel);
    readBool("Kick", m_c->kick);
    readList("Kick.txt", m_c->kickMemo);
    readText("KickText", m_c->kickReason);
    readBool("Op", m_c->op);
    readList("Op.txt", m_c->opMemo);
    readBool("Voice", m_c->voice);
    readList("Voice.txt", m_c->voiceMemo);
    for (int i = 0; i < 4; ++i) {
        const QByteArray k = QByteArray::number(i + 1);
        readText((k + "_Edit").constData(), m_c->commandEdit[i]);
        readBool((k + "_CheckBox").constData(), m_c->commandCheck[i]);
    }
}

bool BotWindow::storeSettings() {
    bool written = true;
    const brevlan::DataFolder& data = m_folder;
    brevlan::IniFile ini(data.configIni());
    auto writeBool = [&](const char* key, const QAbstractButton* button) {
        ini.writeBool(kSection, QLatin1String(key), button->isChecked());
    };
    auto writeText = [&](const char* key, const QLineEdit* edit) {
        ini.writeString(kSection, QLatin1String(key), edit->text());
    };
    auto writeList = [&](const char* file, const QPlainTextEdit* memo) {
        if (memo->property(kUnreadList).toBool() && !memo->document()->isModified())
            return;
        written &= brevlan::saveTextLines(data.botFile(QLatin1String(file)), memoLines(memo));
    };

    writeBool("On", m_c->bot);
    writeBool("Channels", m_c->allChannels);
    writeBool("Channel", m_c->oneChannel);
    writeText("ChannelName", m_c->channel);
    writeBool("Kick", m_c->kick);
    // The folders IRC and IRC/Bot; a failure shows only as lists not written.
    data.makeFoldersFor(data.botFile(QStringLiteral("Kick.txt")));
    writeList("Kick.txt", m_c->kickMemo);
    writeText("KickText", m_c->kickReason);
    writeBool("Op", m_c->op);
    writeList("Op.txt", m_c->opMemo);
    writeBool("Voice", m_c->voice);
    writeList("Voice.txt", m_c->voiceMemo);
    for (int i = 0; i < 4; ++i) {
        const QByteArray k = QByteArray::number(i + 1);
        writeText((k + "_Edit").constData(), m_c->commandEdit[i]);
        writeBool((k + "_CheckBox").constData(), m_c->commandCheck[i]);
    }
    return ini.save() && written;
}

void BotWindow::MemoSorter(const QString& name) {
    QPlainTextEdit* memo = memoByName(name);
    if (!memo)
        return;
    QStringList lines = memoLines(memo);

    // Ascending, ignoring letter case, as the Windows string comparison sorts:
    // Latin before Cyrillic, ё beside е, each alphabet in its own order (the
    // root collation; the Russian one would put Cyrillic first). Entries that
    // compare equal keep their order, so the first spelling of a duplicate is
    // the one kept.
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });

    for (qsizetype i = lines.size() - 1; i >= 1; --i) {
        if (brevlan::sameText(lines[i], lines[i - 1]))
            lines.removeAt(i);
    }
    setMemoLines(memo, lines);
}

QPlainTextEdit* BotWindow::memoByName(const QString& name) const {
    for (QPlainTextEdit* memo : {m_c->kickMemo, m_c->opMemo, m_c->voiceMemo}) {
        if (memo->objectName() == name)
            return memo;
    }
    return nullptr;
}

QStringList BotWindow::memoLines(const QPlainTextEdit* memo) {
    QStringList lines;
    if (!memo)
        return lines;
    const QTextDocument* doc = memo->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    // The empty line after a final line break is no entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void BotWindow::setMemoLines(QPlainTextEdit* memo, const QStringList& lines) {
    if (memo)
        memo->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList BotWindow::trimmedEntries(QPlainTextEdit* memo) {
    if (!memo)
        return {};
    QTextDocument* doc = memo->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char(' '))
            --end;
        if (end == text.size())
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + int(end));
        cursor.setPosition(block.position() + int(text.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return memoLines(memo);
}

QString BotWindow::folder() const {
    return m_folder.dataRoot();
}

QCheckBox* BotWindow::botCheckBox() const {
    return m_c->bot;
}
QRadioButton* BotWindow::allChannelsRadio() const {
    return m_c->allChannels;
}
QRadioButton* BotWindow::oneChannelRadio() const {
    return m_c->oneChannel;
}
QLineEdit* BotWindow::channelEdit() const {
    return m_c->channel;
}
QCheckBox* BotWindow::kickCheckBox() const {
    return m_c->kick;
}
QPlainTextEdit* BotWindow::kickMemo() const {
    return m_c->kickMemo;
}
QLineEdit* BotWindow::kickReasonEdit() const {
    return m_c->kickReason;
}
QCheckBox* BotWindow::opCheckBox() const {
    return m_c->op;
}
QPlainTextEdit* BotWindow::opMemo() const {
    return m_c->opMemo;
}
QCheckBox* BotWindow::voiceCheckBox() const {
    return m_c->voice;
}
QPlainTextEdit* BotWindow::voiceMemo() const {
    return m_c->voiceMemo;
}

QLineEdit* BotWindow::commandEdit(int k) const {
    return k >= 1 && k <= 4 ? m_c->commandEdit[k - 1] : nullptr;
}

QCheckBox* BotWindow::commandCheckBox(int k) const {
    return k >= 1 && k <= 4 ? m_c->commandCheck[k - 1] : nullptr;
}
