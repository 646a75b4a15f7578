/*
 * Shows the bot's settings as a form and turns edits into a new settings value. m_settings is the
 * value in force and the controls are a view of it: showInControls() writes it out to them,
 * takeFromControls() reads back all but the lists, and a watcher on each list takes that list
 * alone. A change is handed on through settingsChanged. The m_showing flag keeps the two
 * directions apart, so that filling the controls is not taken for an edit. The controls are built
 * first, then the settings are loaded, then shown; storeSettings() writes m_settings without
 * looking at the controls.
 */
#include "bot/BotWindow.h"

#include "platform/DataFolder.h"

#include <QCheckBox>
#include <QCoreApplication>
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
#include <QVBoxLayout>

namespace {

// The object name matters beyond lookup from outside: sortList() picks its list by it. The widget
// has no parent until a layout takes it in.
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

// Plain pointers for quick access, filled in by buildWindow() and null before it. The widgets
// belong to their Qt parents, so destroying this struct deletes none of them.
struct BotWindow::Controls {
    QCheckBox* bot = nullptr;
    QRadioButton* allChannels = nullptr;
    QRadioButton* oneChannel = nullptr;
    QLineEdit* channel = nullptr;
    QCheckBox* kick = nullptr;
    QPlainTextEdit* kickList = nullptr;
    QLineEdit* kickReason = nullptr;
    QCheckBox* op = nullptr;
    QPlainTextEdit* operatorList = nullptr;
    QCheckBox* voice = nullptr;
    QPlainTextEdit* voiceList = nullptr;
    QLineEdit* commandEdit[BotSettings::CommandCount] = {};
    QCheckBox* commandCheck[BotSettings::CommandCount] = {};
};

namespace {

// The lines of a list control: one entry per line, a final empty line (after
// the last line break) not counted.
QStringList listLines(const QPlainTextEdit* memo) {
    // Splitting "a\nb\n" gives "a", "b" and "", and the last is dropped. An empty control splits
    // into one empty string and so becomes an empty list. Only one empty line goes: "a\n\n" keeps
    // "a" and "", and empty lines in the middle stay.
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Shows a stored mode button. Both are stored, and a file may hold both off:
// an exclusive radio button refuses to be unchecked, so it is let go of its
// group for that. The bot then serves no channel, as stored.
void setModeButton(QAbstractButton* button, bool checked) {
    const bool exclusive = button->autoExclusive();
    if (!checked && exclusive)
        button->setAutoExclusive(false);
    button->setChecked(checked);
    // The flag is put back so that a later click on one mode button again releases the other.
    button->setAutoExclusive(exclusive);
}

} // namespace

BotWindow::BotWindow(QWidget* parent) : BotWindow(QCoreApplication::applicationDirPath(), parent) {}

BotWindow::BotWindow(const QString& folder, QWidget* parent)
    : BotWindow(brevlan::DataFolder(folder), parent) {}

BotWindow::BotWindow(const brevlan::DataFolder& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_c(new Controls) {
    setObjectName(QStringLiteral("IrcBotForm"));
    // The controls must exist before showInControls() writes to them. Nobody outside can be
    // connected to settingsChanged while the constructor runs, so an owner takes the first value
    // from settings().
    buildWindow();
    m_settings.load(m_folder);
    showInControls();
}

// Defined here because Controls is only declared in the header, and unique_ptr needs the complete
// type to delete it.
BotWindow::~BotWindow() = default;

void BotWindow::buildWindow() {
    setWindowTitle(QStringLiteral("Настройки IRC Бота"));
    // A tool window on top of the main window with only a close box.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);

    // The start values given to the controls from here on are placeholders: showInControls()
    // overwrites them with the loaded settings before the constructor returns.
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
    m_c->kickList = makeList(QStringLiteral("IrcBot_Kick_Memo"));
    auto* reasonLabel = new QLabel(QStringLiteral("Причина кика:"));
    reasonLabel->setObjectName(QStringLiteral("IrcBot_Kick_Label"));
    m_c->kickReason = makeEdit(QStringLiteral("IrcBot_Kick_Edit"),
                               QStringLiteral("Использование запрещенных слов"));
    reasonLabel->setBuddy(m_c->kickReason);
    kickColumn->addWidget(m_c->kick);
    kickColumn->addWidget(m_c->kickList);
    kickColumn->addWidget(reasonLabel);
    kickColumn->addWidget(m_c->kickReason);
    column->addWidget(kickGroup);

    // The box and memo parameters are references to pointers, so the call fills in the members of
    // Controls passed to it. A prefix such as "IrcBot_Op" yields the names "IrcBot_Op_GroupBox",
    // "IrcBot_Op_CheckBox" and "IrcBot_Op_Memo".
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
                 m_c->op, m_c->operatorList);
    addNickGroup(QStringLiteral("Давать +v пользователям из списка"),
                 QStringLiteral("IrcBot_Voice"), m_c->voice, m_c->voiceList);

    auto* commandGroup = new QGroupBox(QStringLiteral("Команды для пользователей"));
    commandGroup->setObjectName(QStringLiteral("IrcBot_Commands_GroupBox"));
    auto* commandGrid = new QGridLayout(commandGroup);
    // The arrays count from 0, the object names and captions from 1: i = 0 is
    // "IrcBot_Commands_1_Edit" with commandCaption(1).
    for (int i = 0; i < BotSettings::CommandCount; ++i) {
        const QString prefix = QStringLiteral("IrcBot_Commands_%1").arg(i + 1);
        m_c->commandEdit[i] = makeEdit(prefix + QStringLiteral("_Edit"),
                                       BotSettings::defaultCommandTexts()[size_t(i)]);
        m_c->commandEdit[i]->setMaximumWidth(80);
        m_c->commandCheck[i] =
            makeCheckBox(prefix + QStringLiteral("_CheckBox"), BotSettings::commandCaption(i + 1));
        commandGrid->addWidget(m_c->commandEdit[i], i, 0);
        commandGrid->addWidget(m_c->commandCheck[i], i, 1);
    }
    column->addWidget(commandGroup);
    // The stretch takes up spare height, so the groups stay together at the top when the window is
    // made taller.
    column->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("IrcBot_ScrollBox"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of content here, and through it of the controls laid out
    // inside.
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Sized to its contents; where the screen is smaller the scroll box takes over.
    QSize size = content->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(), 0);
    // The scroll bar's width was added above so that a vertical bar does not cover part of the
    // contents' width. The limit is nine tenths of the usable screen: with 1000 pixels of height
    // the window starts no taller than 900.
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);

    // Every edit updates the settings.
    for (QCheckBox* box : {m_c->bot, m_c->kick, m_c->op, m_c->voice})
        connect(box, &QCheckBox::toggled, this, &BotWindow::takeFromControls);
    // Choosing the other mode toggles both buttons, so takeFromControls() runs for each; a run
    // that finds nothing changed emits nothing.
    for (QRadioButton* radio : {m_c->allChannels, m_c->oneChannel})
        connect(radio, &QRadioButton::toggled, this, &BotWindow::takeFromControls);
    for (QLineEdit* edit : {m_c->channel, m_c->kickReason})
        connect(edit, &QLineEdit::textChanged, this, &BotWindow::takeFromControls);
    for (int i = 0; i < BotSettings::CommandCount; ++i) {
        connect(m_c->commandEdit[i], &QLineEdit::textChanged, this, &BotWindow::takeFromControls);
        connect(m_c->commandCheck[i], &QCheckBox::toggled, this, &BotWindow::takeFromControls);
    }
    // A list is split into its lines once per edit. A list that could not be
    // read at start is replaced at exit only once the user has written a new one.
    auto watchList = [this](QPlainTextEdit* memo, BotList BotSettings::*list) {
        // The pointer to member tells which of the three lists this editor stands for, so one
        // handler serves them all.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, list] {
            // Without this check the setPlainText() calls of showInControls() would count as edits
            // and clear the unread flag of a list the user never touched.
            if (m_showing)
                return;
            // There is no comparison with the old lines here, unlike in takeFromControls(): adding
            // a line break after the last entry "a" still gives the one line "a", yet the signal
            // goes out.
            m_settings.*list = BotList{listLines(memo), false};
            emit settingsChanged(m_settings);
        });
    };
    watchList(m_c->kickList, &BotSettings::kickWords);
    watchList(m_c->operatorList, &BotSettings::opNicks);
    watchList(m_c->voiceList, &BotSettings::voiceNicks);
}

// The signal is emitted even when the value equals the one before. If the controls cannot show the
// value as given, showInControls() has already emitted once, and listeners then get the adjusted
// value twice.
void BotWindow::setSettings(const BotSettings& settings) {
    m_settings = settings;
    showInControls();
    emit settingsChanged(m_settings);
}

void BotWindow::showInControls() {
    // Each setter below can fire a change signal at once. Without the flag the first one would
    // make takeFromControls() copy the old contents of the controls not yet set over m_settings.
    m_showing = true;
    m_c->bot->setChecked(m_settings.on);
    // The order decides when both modes are stored on: the first call checks allChannels, then
    // checking oneChannel releases it, so the one-channel mode wins.
    setModeButton(m_c->allChannels, m_settings.allChannels);
    setModeButton(m_c->oneChannel, m_settings.oneChannel);
    m_c->channel->setText(m_settings.channelName);
    m_c->kick->setChecked(m_settings.kick);
    m_c->kickList->setPlainText(m_settings.kickWords.lines.join(QLatin1Char('\n')));
    m_c->kickReason->setText(m_settings.kickReason);
    m_c->op->setChecked(m_settings.op);
    m_c->operatorList->setPlainText(m_settings.opNicks.lines.join(QLatin1Char('\n')));
    m_c->voice->setChecked(m_settings.voice);
    m_c->voiceList->setPlainText(m_settings.voiceNicks.lines.join(QLatin1Char('\n')));
    for (int i = 0; i < BotSettings::CommandCount; ++i) {
        m_c->commandEdit[i]->setText(m_settings.commandText[size_t(i)]);
        m_c->commandCheck[i]->setChecked(m_settings.commandOn[size_t(i)]);
    }
    // The flag has to fall before the call below, which would otherwise return at once.
    m_showing = false;
    // What the controls accept (one mode button of the two when both are
    // stored on) is what the settings hold.
    takeFromControls();
}

// Reads every control on any signal rather than only the one that changed, so a single slot serves
// them all. The lists are left to their own watchers, which spares splitting them on each
// keystroke elsewhere.
void BotWindow::takeFromControls() {
    if (m_showing)
        return;
    // Starting from a copy carries over the three lists together with their unread flags, which no
    // control here supplies.
    BotSettings next = m_settings;
    next.on = m_c->bot->isChecked();
    next.allChannels = m_c->allChannels->isChecked();
    next.oneChannel = m_c->oneChannel->isChecked();
    next.channelName = m_c->channel->text();
    next.kick = m_c->kick->isChecked();
    next.kickReason = m_c->kickReason->text();
    next.op = m_c->op->isChecked();
    next.voice = m_c->voice->isChecked();
    for (int i = 0; i < BotSettings::CommandCount; ++i) {
        next.commandText[size_t(i)] = m_c->commandEdit[i]->text();
        next.commandOn[size_t(i)] = m_c->commandCheck[i]->isChecked();
    }
    // Ends the runs that change nothing, such as the one after showInControls() when the controls
    // took the value exactly.
    if (next == m_settings)
        return;
    // The member is set before the signal, so a slot that calls settings() already sees the new
    // value.
    m_settings = next;
    emit settingsChanged(m_settings);
}

// Nothing has to be collected first, as m_settings follows each edit when it happens.
bool BotWindow::storeSettings() {
    return m_settings.store(m_folder);
}

// A name that matches none of the lists does nothing. The new text reaches m_settings through the
// list's textChanged watcher, just as typing does. The entries b, A and a shrink to two, since A
// and a are equal ignoring case.
void BotWindow::sortList(const QString& name) {
    for (QPlainTextEdit* memo : {m_c->kickList, m_c->operatorList, m_c->voiceList}) {
        if (memo->objectName() == name)
            memo->setPlainText(sortedListLines(listLines(memo)).join(QLatin1Char('\n')));
    }
}

QString BotWindow::folder() const {
    return m_folder.dataRoot();
}
