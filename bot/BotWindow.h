// The bot settings window "Настройки IRC Бота": the live store of the bot's
// settings. Created once at start, it loads section "IRC_Bot" of Config.ini
// and the lists IRC/Bot/Kick.txt, Op.txt and Voice.txt; the program's exit
// path calls storeSettings() to write them back. The bot (BotRules) reads the
// controls at the moment it acts. The main window's "IRC Бот" button opens
// the window modally with exec(); closing it applies nothing, the values are
// already live.
//
// Controls (object names for findChild):
//   IrcBot_CheckBox               "Включить бота"                      off
//   IrcBot_Channels_RadioButton   "Для всех каналов"                   off
//   IrcBot_Channel_RadioButton    "Для одного канала"                  on
//   IrcBot_Channel_Edit           channel of one-channel mode          "#"
//   IrcBot_Kick_CheckBox          "Включить" (kick)                    off
//   IrcBot_Kick_Memo              forbidden words, one per line
//   IrcBot_Kick_Edit              kick reason  "Использование запрещенных слов"
//   IrcBot_Op_CheckBox            "Включить" (operator)                off
//   IrcBot_Op_Memo                nicks or parts of nicks for +o
//   IrcBot_Voice_CheckBox         "Включить" (voice)                   off
//   IrcBot_Voice_Memo             nicks or parts of nicks for +v
//   IrcBot_Commands_<k>_Edit      command text k: "!?", "!ж", "!м", "!help"
//   IrcBot_Commands_<k>_CheckBox  "Количество пользователей на канале",
//                                 "Дать Voice пользователю",
//                                 "Убрать Voice у пользователя",
//                                 "Справка по камандам"               off
#pragma once

#include "platform/DataFolder.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

class BotWindow : public QDialog {
    Q_OBJECT
public:
    // Loads from Config.ini and the IRC folder beside the executable.
    explicit BotWindow(QWidget* parent = nullptr);
    // Loads from Config.ini and the IRC folder inside folder.
    explicit BotWindow(const QString& folder, QWidget* parent = nullptr);
    // Loads from the profile's Config.ini and IRC folder.
    explicit BotWindow(const brevlan::DataFolder& folder, QWidget* parent = nullptr);
    ~BotWindow() override;

    // Writes the "IRC_Bot" keys in their order, and the three lists to
    // IRC/Bot (each file replaced). Called once at exit, before the
    // favourites and settings windows store theirs. False when Config.ini or
    // a list could not be written.
    bool storeSettings();

    // Sorts the named list ("IrcBot_Kick_Memo", "IrcBot_Op_Memo" or
    // "IrcBot_Voice_Memo") ignoring letter case and drops entries that equal
    // the one before them ignoring case. Run on each list when it is loaded.
    void MemoSorter(const QString& name);

    // The folder holding the IRC data tree.
    QString folder() const;

    // The controls the bot reads.
    QCheckBox* botCheckBox() const;
    QRadioButton* allChannelsRadio() const;
    QRadioButton* oneChannelRadio() const;
    QLineEdit* channelEdit() const;
    QCheckBox* kickCheckBox() const;
    QPlainTextEdit* kickMemo() const;
    QLineEdit* kickReasonEdit() const;
    QCheckBox* opCheckBox() const;
    QPlainTextEdit* opMemo() const;
    QCheckBox* voiceCheckBox() const;
    QPlainTextEdit* voiceMemo() const;
    // k = 1..4; null outside that range.
    QLineEdit* commandEdit(int k) const;
    QCheckBox* commandCheckBox(int k) const;

    // The lines of a list as the bot uses them: one entry per line, a final
    // empty line (after the last line break) not counted.
    static QStringList memoLines(const QPlainTextEdit* memo);
    static void setMemoLines(QPlainTextEdit* memo, const QStringList& lines);
    // The lines of a list after removing the blanks (0x20) at the end of each
    // line in the list itself; the rest of the list's text stays untouched.
    static QStringList trimmedEntries(QPlainTextEdit* memo);

private:
    struct Controls;

    void buildWindow();
    void loadSettings();
    QPlainTextEdit* memoByName(const QString& name) const;

    brevlan::DataFolder m_folder;
    std::unique_ptr<Controls> m_c;
};
