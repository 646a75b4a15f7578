// The main window: the top panel with the login fields and tool buttons, the
// page control with one page per conversation, and the one IRC engine. Its
// handlers are split by concern over several chat/Form1*.cpp files.
#pragma once

#include "chat/ConversationPage.h"
#include "engine/IrcRecords.h"
#include "engine/SendLimiter.h"
#include "engine/Transport.h"
#include "platform/DataFolder.h"
#include "platform/OnlineCheck.h"
#include "platform/SpellChecker.h"
#include "tools/ClientSettings.h"
#include "view/InputSettings.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class Alerts;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTemporaryDir;
class QTimer;
class QToolButton;
class MessageView;
class IrcSession;
class SettingsDialog;
class CommandsDialog;
class ColorPicker;
class FavoritesDialog;
class BotWindow;
class ChannelPropertiesDialog;
class DccReceiveWindow;

// What the main window can be given instead of its real parts (tests); each
// one left empty is the real one.
struct MainWindowOptions {
    // Builds the alerts with the window as their parent.
    std::function<std::unique_ptr<Alerts>(QWidget* window)> makeAlerts;
    // Answers whether the computer is online.
    std::unique_ptr<brevlan::OnlineCheck> onlineCheck;
    // The TCP connection under the engine.
    std::unique_ptr<brevlan::Transport> transport;
    // The input lines' spelling dictionary (Hunspell when left empty).
    std::function<std::unique_ptr<brevlan::SpellChecker>()> makeSpellChecker;
};

class MainWindowServices;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // folder holds Config.ini and the IRC data tree.
    explicit MainWindow(const brevlan::DataFolder& folder, MainWindowOptions options = {},
                        QWidget* parent = nullptr);
    // Stores the window's settings and closes the connection.
    ~MainWindow() override;

    // ---- Controls (object names as given) -------------------------------
    QWidget* Irc_Top_Panel = nullptr;
    QGroupBox* Irc_Nik_GroupBox = nullptr;
    QLineEdit* Irc_Nik_Edit = nullptr;
    QGroupBox* Irc_Password_GroupBox = nullptr;
    QLineEdit* Irc_Password_Edit = nullptr;
    QGroupBox* Irc_Server_GroupBox = nullptr;
    QComboBox* Irc_Server_Address_ComboBox = nullptr;
    QGroupBox* Speak_GroupBox = nullptr;
    QComboBox* Speak_ComboBox = nullptr;
    QPushButton* Irc_Connected_Button = nullptr;
    QLabel* Irc_Away_Status_Label = nullptr;
    QToolButton* Irc_Clear_SpeedButton = nullptr;
    QToolButton* Irc_Favorite_SpeedButton = nullptr;
    QToolButton* Irc_ChannelSettings_SpeedButton = nullptr;
    QToolButton* Irc_Channels_SpeedButton = nullptr;
    QToolButton* Irc_Commands_SpeedButton = nullptr;
    QToolButton* Irc_Bot_SpeedButton = nullptr;
    QToolButton* Irc_Settings_SpeedButton = nullptr;
    QToolButton* Irc_Log_SpeedButton = nullptr;
    QToolButton* Irc_Faq_SpeedButton = nullptr;
    QToolButton* Irc_Close_SpeedButton = nullptr;
    // Clicks of Irc_Channels_SpeedButton and Irc_Log_SpeedButton are
    // connected by the channel list and the log code; the others here.
    QTabWidget* Irc_PageControl = nullptr;
    QStatusBar* StatusBar = nullptr;

    // The server page (`Irc_Server`, index 0) and the channel list page
    // (`channelListPage`, index 1, its tab hidden until a list arrives). The channel
    // list page holds `Channels_IRCMemo` at the top; the channel list code
    // adds `Channels_ListBox` below it.
    ConversationPage* Irc_Server = nullptr;
    ConversationPage* channelListPage = nullptr;

    // Pop-up menus: created empty here (object names set, automatic
    // accelerators off); the code of each menu fills its own.
    QMenu* Irc_Channel_ListBox_PopupMenu = nullptr;  // nick list
    QMenu* Irc_Channels_ListBox_PopupMenu = nullptr; // channel list rows
    QMenu* Irc_List_PopupMenu = nullptr;             // channel list request
    QMenu* Irc_Commands_PopupMenu = nullptr;         // filled by the commands window
    QMenu* Irc_Favorite_PopupMenu = nullptr;         // favourites (fixed items, then channels)
    QAction* Irc_Favorite_PopupMenu_Add = nullptr;
    QAction* Irc_Favorite_PopupMenu_Del = nullptr;

    // Timers: the 200-second ping watchdog (off at start) and the 5-second
    // online check (on at start).
    QTimer* Irc_Ping_Timer = nullptr;
    QTimer* Inet_Timer = nullptr;
    // Restarts the 200-second watchdog (an answered PING or a received PRIVMSG).
    void restartPingWatchdog();

    // The 19 tab pictures (16 x 16), indexed by a page's picture index.
    QVector<QIcon> ImageList;
    // The eight smiley pictures of the conversation views.
    QList<QImage> IRC_ImageList;

    // Sounds, speech and pop-up notices.
    std::unique_ptr<Alerts> alerts;

    // The one IRC engine.
    std::unique_ptr<IrcSession> IdIRC;

    // The other windows of the program, set by the program start (and by
    // tests) right after each is created; null until then and again once a
    // window is destroyed at exit.
    QPointer<SettingsDialog> IrcSettingsForm;
    QPointer<CommandsDialog> IrcCommandsForm;
    QPointer<ColorPicker> IrcColorForm;
    QPointer<FavoritesDialog> IrcFavoriteForm;
    QPointer<BotWindow> IrcBotForm;
    QPointer<ChannelPropertiesDialog> IrcChannelSettingsForm;
    QPointer<DccReceiveWindow> IrcDCCForm;

    // The data folder (Config.ini, IRC tree).
    const brevlan::DataFolder& dataFolder() const { return m_folder; }

    // ---- Pages --------------------------------------------------------------
    // Pages in the page control's order (hidden tabs included).
    int pageCount() const;
    ConversationPage* page(int index) const;
    int pageIndex(const ConversationPage* page) const;
    ConversationPage* activePage() const;
    void setActivePage(ConversationPage* page);
    bool isPageTabVisible(const ConversationPage* page) const;
    void setPageTabVisible(ConversationPage* page, bool visible);

    // Every page whose caption equals name when both are upper-cased
    // (engine events), in page order. Cheap: a hash look-up.
    QVector<ConversationPage*> pagesByCaption(const QString& name) const;
    // The first such page, or null.
    ConversationPage* findPage(const QString& name) const;
    // Every page whose caption equals caption exactly (user commands).
    QVector<ConversationPage*> pagesByExactCaption(const QString& caption) const;

    // Changes a page's caption (the tab shows it as it stands, "&" included)
    // and keeps the caption look-up in step.
    void setPageCaption(ConversationPage* page, const QString& caption);
    // Sets a page's picture index and its tab icon.
    void setPageImageIndex(ConversationPage* page, int imageIndex);

    // A control of a page found by the page's name plus suffix ("_Edit",
    // "_IRCMemo", "_ListBox", "_Panel", "_Splitter"), as any code may look
    // it up; the page's own accessors give the same controls without a search.
    template <class T> T* pageControl(const ConversationPage* page, const char* suffix) const {
        return page ? findChild<T*>(page->objectName() + QLatin1String(suffix)) : nullptr;
    }

    MessageView* serverMemo() const;
    MessageView* activeMemo() const;
    // A display line (with formatting codes) appended to a view.
    static void addLine(MessageView* memo, const QString& displayLine);
    // A channel caption begins with "#".
    static bool isChannelCaption(const QString& caption) {
        return caption.startsWith(QLatin1Char('#'));
    }

    // The engine's own join of a channel: creates or re-shows its page.
    void IdIRCJoined(const QString& channel);
    // The engine's own leaving of a channel: hides its pages.
    void IdIRCParted(const QString& channel);
    // A private page for nick with the given picture; when author and text are
    // both non-empty the view gets the first line "<author> text". Not made
    // active. Returns the new page, or null for an empty nick.
    ConversationPage* IrcNewPrivatPage(const QString& nick, const QString& author,
                                       const QString& text, int imageIndex);

    // Page show handlers; left is the page being left (the page control's
    // active page until the switch completes).
    void Irc_ServerShow(ConversationPage* left);
    void ChannelsShow(ConversationPage* left);
    void Irc_Channel_Show(ConversationPage* left);
    void Irc_Privat_Show(ConversationPage* left);

    void Irc_Clear_SpeedButtonClick();
    void Irc_Close_SpeedButtonClick();
    void Irc_Faq_SpeedButtonClick();
    void Irc_Settings_SpeedButtonClick();
    void Irc_Bot_SpeedButtonClick();
    void Irc_Favorite_SpeedButtonClick();
    void Irc_Favorite_PopupMenu_AddClick();
    void Irc_Favorite_PopupMenu_DelClick();
    void Irc_ChannelSettings_SpeedButtonClick();
    void Irc_Commands_SpeedButtonClick();
    void Irc_Server_IRCMemoMouseUp();
    void FormResize();

    // The help document's path while it exists (empty before the first
    // opening); it is removed when the window is destroyed.
    QString helpDocumentPath() const;

    // ---- Connection -----------------------------------------------------------
    // The connect/disconnect button (also reconnecting and connect at start).
    void Irc_Connected_ButtonClick();
    void IdIRCConnected();
    void IdIRCDisconnected();
    void IdIRCStatus(TransportStatus status, const QString& text);
    void IdIRCReceive(const QString& line);
    void IdIRCSend(const QString& line);
    // Informational numerics; numeric 255 identifies, rejoins and auto-joins.
    void IdIRCSystem(int code);
    void IdIRCPingPong();
    void IdIRCNicksInUse();
    void IdIRCError(const QString& nick, const QString& numeric, const QString& error);
    void IdIRCSocketError(const QString& socket, const QString& message);
    void Irc_Ping_TimerTimer();
    void Inet_TimerTimer();
    // Whether the transport's socket is open.
    bool isConnected() const;
    // Automatic retries since the last successful connect.
    int reconnectCount() const { return m_reconnectCount; }
    // The pending one-second delay of Reconnect (tests fire it at once).
    QTimer* reconnectTimer() const { return m_reconnectTimer; }
    void setOnlineCheck(std::unique_ptr<brevlan::OnlineCheck> check);
    brevlan::Transport& transport() { return *m_transport; }

signals:
    // A page with an input line was created (the server page once the window
    // is built, then every conversation page): code that binds the input line
    // or the nick list of a page connects here.
    void pageCreated(ConversationPage* page);
    // A conversation page is about to be destroyed (close button, disconnect).
    void pageDestroying(ConversationPage* page);

public:
    // ---- What the other windows are given (chat/MainWindowServices.cpp) -------
    // The narrow interfaces over this window that the tool windows and the
    // bot are built with.
    MainWindowServices& services();
    // The program start hands each window over right after creating it: the
    // window's values are taken over and followed from then on.
    void attachSettingsDialog(SettingsDialog* dialog);
    void attachFavoritesDialog(FavoritesDialog* dialog);
    void attachBotWindow(BotWindow* window);
    // The general settings in force (the settings window's value; the
    // defaults while there is none).
    const brevlan::ClientSettings& clientSettings() const { return m_clientSettings; }
    void setClientSettings(const brevlan::ClientSettings& settings);

    // The one IRC engine.
    IrcSession& engine();
    // Writes one line straight to the server through the transport (no send
    // event). On failure it calls Reconnect with the error's message and
    // returns false.
    bool writeLine(const QString& line);
    // Sends one line made by the builders of engine/IrcCommands.h through
    // the engine's send limiter; an empty (refused) line is reported on the
    // active page and sends nothing.
    bool send(const std::string& line, brevlan::SendKind kind = brevlan::SendKind::User);
    // The one recovery operation for failed sends and lost connections.
    void Reconnect(const QString& message);
    // Appends a display line to the active page's view.
    void addActiveLine(const QString& displayLine);
    // Appends a display line to every page whose caption equals name
    // ignoring case.
    void addPageLine(const QString& name, const QString& displayLine);
    QString activeCaption() const;
    // The active page's input line, or null when it has none.
    QLineEdit* activeInputLine();
    // Names of the pages whose caption equals caption exactly, in page order.
    QStringList exactCaptionPages(const QString& caption) const;
    // Entries in the nick list of the named page; 0 when it is gone.
    int pageNickCount(const QString& pageName) const;
    // Appends a display line to the named page; nothing when it is gone.
    void addNamedPageLine(const QString& pageName, const QString& displayLine);

private:
    std::unique_ptr<MainWindowServices> m_services;
    brevlan::ClientSettings m_clientSettings;
    brevlan::WatchedWords m_watchedWords{m_clientSettings.watchedWords};

    // =========================================================================
    // Membership events — chat/Form1Membership.cpp (owner: conversations)
    // =========================================================================
public:
    void bindMembershipEvents();
    void IdIRCJoin(IrcSession* Sender, class IrcUser* AUser, class IrcChannel* AChannel);
    void IdIRCPart(IrcSession* Sender, IrcUser* AUser, IrcChannel* AChannel);
    void IdIRCQuit(IrcSession* Sender, IrcUser* AUser);
    void IdIRCKick(IrcSession* Sender, IrcUser* AUser, IrcUser* AVictim, IrcChannel* AChannel);
    void IdIRCKicked(IrcSession* Sender, IrcUser* AUser, IrcChannel* AChannel);
    void IdIRCNickChange(IrcSession* Sender, IrcUser* AUser, const std::string& ANewNick);
    void IdIRCNickChanged(IrcSession* Sender, const std::string& AOldNick);
    void IdIRCNames(IrcSession* Sender, class IrcUserList* AUsers, IrcChannel* AChannel);
    void IdIRCChannelMode(IrcSession* Sender, IrcUser* AUser, IrcChannel* AChannel,
                          const std::string& AChanName, const std::string& AModes);
    void IdIRCUserMode(IrcSession* Sender, const std::string& AModes);
    // The sorted nick list of a channel page (null for other pages).
    class NickList* nickListOf(ConversationPage* page) const;

private:
    void markPartnerPresent(const QString& nick);
    QVector<ConversationPage*> channelPagesListing(const std::string& nick) const;
    void IdIRCChannelUpdate(IrcChannel* channel, ChannelUpdateType type, IrcUser* user, int info);

    // =========================================================================
    // Message events — chat/Form1Messages.cpp (owner: conversations)
    // =========================================================================
public:
    void bindMessageEvents();
    void IdIRCMessage(IrcSession* Sender, IrcUser* AUser, IrcChannel* AChannel,
                      const std::string& Content);
    void IdIRCAction(IrcSession* Sender, IrcUser* AUser, IrcChannel* AChannel,
                     const std::string& Content);
    void IdIRCNotice(IrcSession* Sender, IrcUser* AUser, IrcChannel* AChannel,
                     const std::string& Content);
    void IdIRCCTCPQuery(IrcSession* Sender, IrcUser* User, IrcChannel* AChannel,
                        const std::string& Command, const std::string& Args, bool& ASuppress);
    void IdIRCCTCPReply(IrcSession* Sender, IrcUser* AUser, IrcChannel* AChannel,
                        const std::string& Command, const std::string& Args);
    void IdIRCInvite(IrcSession* Sender, IrcUser* AUser, const std::string& AChannel);
    void IdIRCTopic(IrcSession* Sender, IrcUser* AUser, IrcChannel* AChannel,
                    const std::string& AChanName, const std::string& ATopic);
    void IdIRCNowAway(IrcSession* Sender, const std::string& AContent);
    void IdIRCUnAway(IrcSession* Sender, const std::string& AContent);
    void IdIRCUnknownCommand(IrcSession* Sender, IrcUser* AUser, const std::string& ACommand,
                             const std::string& AContent);
    // The bot's rules, run by the message and membership handlers.
    class BotRules& bot();

private:
    // The channel a message or notice is addressed to; empty for the user.
    QString messageChannel(const IrcChannel* AChannel) const;
    void channelMessage(const QString& nick, const QString& channel, const QString& content);
    void privateMessage(const QString& nick, const QString& content, const QString& line,
                        bool action);
    void appendTopicHistory(const QString& channel, const QString& topic);
    BotRules* m_botRules = nullptr;
    QString m_awayMessage;

    // =========================================================================
    // Numeric and raw replies — chat/Form1Replies.cpp (owner: conversations)
    // =========================================================================
public:
    void bindReplyEvents();
    void IdIRCRaw(IrcSession* Sender, IrcUser* AUser, const std::string& ACommand,
                  const std::string& AContent, bool& Suppress);
    // The line limit: every view holding more lines than the setting loses its
    // oldest lines (only views that changed since the last pass are looked at).
    void trimViews();

private:
    int lineLimit() const;
    void watchLineLimit(MessageView* memo);
    static void trimView(MessageView* memo, int limit);
    // The views changed since the last pass; shared with the views' watchers,
    // which may outlive the window's members while it is destroyed.
    std::shared_ptr<struct LineLimitState> m_lineLimit;

    // =========================================================================
    // Input line — chat/Form1Input.cpp (owner: conversations)
    // =========================================================================
public:
    void bindInputEvents();
    // Enter in an input line (Key is '\r'); works on the active page.
    void Irc_Channels_MessageText_EditKeyPress(QLineEdit* Sender, QChar Key);
    // Key down in an input line: Ctrl+Enter and the formatting keys; true when
    // the key is consumed.
    bool Irc_Channels_EditKeyDown(QLineEdit* Sender, int Key, Qt::KeyboardModifiers Shift);
    // The text of the automatic away reply; empty when away is off.
    QString AwayMessage() const;
    void setAwayMessage(const QString& text);

private:
    QString ownNick() const;
    void privateMessageCommand(bool query, const struct InputTerms& terms, QLineEdit* edit);
    void echoAction(ConversationPage* page, const QString& own, const QString& text);
    void showColorPicker();
    void closeColorPicker();

    // =========================================================================
    // Logs and mentions — chat/Form1Logs.cpp (owner: conversations)
    // =========================================================================
public:
    void bindLogEvents();
    void IRCLogs(const QString& name, const QString& nick, const QString& text);
    void IrcFindText(const QString& nick, const QString& text, const QString& channel);
    void Irc_Log_SpeedButtonClick();

private:
    QString logFilePath(const QString& name);
    std::shared_ptr<class LogWriter> m_logWriter;
    QHash<QString, QString> m_logPaths;
    std::string m_logPathsHost;
    QHash<QString, bool> m_failedLogs;

    // =========================================================================
    // Nick list — chat/Form1NickList.cpp (owner: channellist)
    // =========================================================================
public:
    void bindNickListEvents();
    // Click on a nick list: its hint becomes the selected entry.
    void Irc_Channels_ListBoxClick(QListWidget* Sender);
    // Mouse over a nick list: the page's splitter hint counts the entries.
    void Irc_Channel_ListBoxMouseMove(QListWidget* Sender);
    // The menu items; each works on the active page's nick list.
    void Irc_Channels_ListBox_PopupMenu_AddNickClick();
    void Irc_Channels_ListBox_PopupMenu_WhoisClick();
    // Also the double click on a nick list.
    void Irc_Channels_ListBox_PopupMenu_PrivatClick();
    void Irc_Channels_ListBox_PopupMenu_Control_VoiceClick();
    void Irc_Channels_ListBox_PopupMenu_Control_DeVoiceClick();
    void Irc_Channels_ListBox_PopupMenu_Control_PoluOpClick();
    void Irc_Channels_ListBox_PopupMenu_Control_DePoluOpClick();
    void Irc_Channels_ListBox_PopupMenu_Control_OpClick();
    void Irc_Channels_ListBox_PopupMenu_Control_DeOpClick();
    void Irc_Channels_ListBox_PopupMenu_Control_KickClick();
    void Irc_Channels_ListBox_PopupMenu_Control_BanClick();
    // A CTCP item (its caption names the request) and an action phrase item.
    void Irc_Channels_ListBox_PopupMenu_CTCP_Click(const QAction* Sender);
    void Irc_Channels_ListBox_PopupMenu_Action_Click(const QAction* Sender);

private:
    void buildNickListMenu();
    void bindNickList(ConversationPage* page);
    // The selected nick of the active page's list without its status prefix;
    // false (after telling the user) when no entry is selected.
    bool selectedNick(QString& nick);
    void sendNickMode(const char* mode);

    // =========================================================================
    // Channel list — chat/Form1ChannelList.cpp (owner: channellist)
    // =========================================================================
public:
    void bindChannelListEvents();
    // The list of the last listing (sorted rows "#name users :topic").
    class ChannelListView* Channels_ListBox = nullptr;
    QAction* Go_To_Channel = nullptr;
    QAction* Irc_List_100_PopupMenu = nullptr;
    QAction* Irc_List_50_PopupMenu = nullptr;
    QAction* Irc_List_All_PopupMenu = nullptr;
    // The listing's feed: a new listing starts (numeric 321), one row arrives
    // (numeric 322, the reply without our nick). Adding is cheap at any size.
    void channelListClear();
    void channelListAdd(const QString& row);
    // The "Список каналов" button: the request menu at the mouse cursor.
    void Irc_Channels_SpeedButtonClick();
    void Irc_List_100_PopupMenuClick();
    void Irc_List_50_PopupMenuClick();
    void Irc_List_All_PopupMenuClick();
    // Click on a row: the list's hint becomes the row without codes.
    void Channels_ListBoxClick();
    // Double click on a row and the menu item: joins the row's channel.
    void Go_To_ChannelClick();

private:
    void requestChannelList(const std::string& line);

    // =========================================================================
    // End of the sections owned by others.
    // =========================================================================

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopPanel();
    void buildPageControl();
    void buildMenus();
    void buildTimers();
    void buildInputPanel(ConversationPage* page);
    void bindViewMouse(MessageView* memo, bool channelPage);
    void bindPageEvents();
    void bindConnectionEvents();
    void createEngine(std::unique_ptr<brevlan::Transport> transport);
    void FormCreate();
    void FormDestroy();
    ConversationPage* createConversationPage(ConversationPage::Kind kind, const QString& caption,
                                             int imageIndex);
    void addPageToIndex(ConversationPage* page);
    void removePageFromIndex(ConversationPage* page);
    void setTabText(int index, const QString& caption);
    ConversationPage* pageByName(const QString& pageName) const;
    void currentPageChanged(int index);
    void clearUnseen(ConversationPage* left);
    void showConversationOrList(ConversationPage* left);
    void showModal(QDialog* dialog);
    void transportDisconnect();
    void reconnectDelayElapsed();

public:
    // Removes a conversation page with its controls (the close button, the
    // end of a connection). The page leaves the page control at once and is
    // deleted after the running handler returns.
    void destroyPage(ConversationPage* page);

private:
    brevlan::DataFolder m_folder;
    // The input lines' settings and their shared dictionary (null: no checking).
    brevlan::InputSettings m_inputSettings;
    std::function<std::unique_ptr<brevlan::SpellChecker>()> m_makeSpellChecker;
    std::unique_ptr<brevlan::SpellChecker> m_spellChecker;
    std::unique_ptr<brevlan::Transport> m_transport;
    std::unique_ptr<brevlan::OnlineCheck> m_onlineCheck;
    QTimer* m_reconnectTimer = nullptr;
    int m_reconnectCount = 0;
    bool m_destroyed = false;
    std::unique_ptr<QTemporaryDir> m_helpFolder;
    QList<QPointer<ConversationPage>> m_closedPages;

    // Page counter for "TabSheet" + number; never reused.
    int m_pageCounter = 10;
    // Upper-cased caption -> pages with that caption, in page order.
    QHash<QString, QVector<ConversationPage*>> m_pagesByCaption;
    // The page shown before the current one (for the show handlers).
    QPointer<ConversationPage> m_shownPage;
};
