// The bot settings window "Настройки IRC Бота": edits the bot's settings
// (BotSettings). Created once at start, it loads section "IRC_Bot" of
// Config.ini and the lists IRC/Bot/Kick.txt, Op.txt and Voice.txt; the
// program's exit path calls storeSettings() to write them back. Its controls
// are a view of its own copy of the settings: every edit updates the copy and
// hands the new value on (settingsChanged), so the bot follows a change at
// once; the bot never reads the controls. The main window's "IRC Бот" button
// opens the window modally; closing it applies nothing more.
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

#include "bot/BotSettings.h"
#include "platform/DataFolder.h"

#include <QDialog>
#include <QString>

#include <memory>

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

    // The settings as the controls show them now.
    const BotSettings& settings() const { return m_settings; }
    // Shows settings in the controls and hands them on as a change.
    void setSettings(const BotSettings& settings);

    // Writes the "IRC_Bot" keys in their order, and the three lists to
    // IRC/Bot (each file replaced). Called once at exit, before the
    // favourites and settings windows store theirs. False when Config.ini or
    // a list could not be written.
    bool storeSettings();

    // Sorts the named list ("IrcBot_Kick_Memo", "IrcBot_Op_Memo" or
    // "IrcBot_Voice_Memo") ignoring letter case and drops entries that equal
    // the one before them ignoring case (sortedListLines). The lists are
    // sorted so when they are loaded.
    void sortList(const QString& name);

    // The folder holding the IRC data tree.
    QString folder() const;

signals:
    // Any edit: the settings now in force.
    void settingsChanged(const BotSettings& settings);

private:
    struct Controls;

    void buildWindow();
    void showInControls();
    void takeFromControls();

    brevlan::DataFolder m_folder;
    BotSettings m_settings;
    std::unique_ptr<Controls> m_c;
    bool m_showing = false; // the controls are being set from the value
};
