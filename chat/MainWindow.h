// The main window: the top panel with the login fields and tool buttons, the
// page set with one page per conversation, and the one IRC engine. The work
// is done by the parts it builds, each given the few things it uses:
// connection, membership and message events, numeric replies, the input
// line's commands, the nick list menu, the channel list and the logs.
#pragma once

#include "chat/ConnectionController.h"
#include "chat/ConnectionWatchdog.h"
#include "chat/PolicyClock.h"
#include "chat/RejoinPolicy.h"
#include "chat/TopicHistory.h"
#include "engine/SendLimiter.h"
#include "engine/Transport.h"
#include "platform/DataFolder.h"
#include "platform/DesktopNotifications.h"
#include "platform/OnlineCheck.h"
#include "platform/SpellChecker.h"
#include "tools/CertificatePrompt.h"
#include "tools/ClientSettings.h"
#include "tools/PasswordVault.h"
#include "view/WindowPlacement.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class Alerts;
class DesktopNotices;
class TrayIcon;
class BotRules;
class BotWindow;
class ChannelListController;
class ChannelPropertiesDialog;
class ColorPicker;
class CommandsDialog;
class ConnectionSecurity;
class ConversationLogs;
class ConversationPage;
class DccReceiveWindow;
class FavoritesDialog;
class HelpDocument;
class InputAssist;
class InputCommands;
class IrcSession;
class IrcSessionSignals;
class LineLimit;
class LinkOpener;
class MainWindowServices;
class MembershipEvents;
class MessageEvents;
class PlaybackRequests;
class NickListMenu;
class NumericReplies;
class PageSet;
class QAction;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class SettingsDialog;
class ShownWindowFitter;

// The intervals of the window's timers, in milliseconds (tests shorten them).
struct ChatTimings {
    ConnectionTimings connection;
    int logRecheck = 200; // how long an open log is trusted without a look at its name
    int quitWait = 1500;  // how long closing waits for the server to end the link after QUIT
};

// What the main window can be given instead of its real parts (tests); each
// one left empty is the real one.
struct MainWindowOptions {
    // Builds the alerts with the window as their parent.
    std::function<std::unique_ptr<Alerts>(QWidget* window)> makeAlerts;
    // Answers whether the computer is online.
    std::unique_ptr<brevlan::OnlineCheck> onlineCheck;
    // The TCP connection under the engine.
    std::unique_ptr<brevlan::Transport> transport;
    // The desktop's notification service (tests pass one on a private bus).
    std::unique_ptr<brevlan::DesktopNotifications> desktopNotifications;
    // Asks whether to trust a server certificate that failed the checks.
    std::unique_ptr<CertificatePrompt> certificatePrompt;
    // The input lines' spelling dictionary (Hunspell when left empty).
    std::function<std::unique_ptr<brevlan::SpellChecker>()> makeSpellChecker;
    ChatTimings timings;
    // The clock of the automatic joins and of the wait for the server's
    // capability answers; the periods of the joins and the ping watchdog.
    PolicyClock clock;
    RejoinPolicy::Timing rejoinTiming;
    ConnectionWatchdog::Timing watchdogTiming;
    // The screen area windows open inside (the screen's available area when
    // empty).
    brevlan::ScreenArea screenArea;
    // The profile's passwords, loaded, outliving the window (none: scrambled
    // in Config.ini only).
    brevlan::PasswordVault* passwords = nullptr;
};

// The program's other windows, as the composition root hands them over; any
// of them may be missing (tests).
struct ClientWindows {
    SettingsDialog* settings = nullptr;
    CommandsDialog* commands = nullptr;
    ColorPicker* colorPicker = nullptr;
    FavoritesDialog* favorites = nullptr;
    BotWindow* bot = nullptr;
    ChannelPropertiesDialog* channelProperties = nullptr;
    DccReceiveWindow* dcc = nullptr;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // folder holds Config.ini and the IRC data tree.
    explicit MainWindow(const brevlan::DataFolder& folder, MainWindowOptions options = {},
                        QWidget* parent = nullptr);
    // Stores the window's settings and closes the connection.
    ~MainWindow() override;

    // Connects the other windows once they exist: the settings, favourites
    // and bot windows' values are taken over and followed from then on.
    void setWindows(const ClientWindows& windows);
    // One window at a time (null: none, its defaults are in force).
    void setSettingsWindow(SettingsDialog* dialog);
    void setFavoritesWindow(FavoritesDialog* dialog);
    void setBotWindow(BotWindow* window);
    // The narrow interfaces over this window that the tool windows and the
    // bot are built with.
    MainWindowServices& services() const { return *m_services; }
    // The general settings in force (the settings window's value; the
    // defaults while there is none).
    const brevlan::ClientSettings& clientSettings() const { return m_clientSettings; }
    void setClientSettings(const brevlan::ClientSettings& settings);

    PageSet& pages() const { return *m_pages; }
    ConnectionController& connection() const { return *m_connection; }
    // Where connections go, TLS, the certificate question and STS.
    ConnectionSecurity& security() const { return *m_security; }
    // The value of the server's "sts" capability on the current connection.
    void onStsAdvertised(const QString& value);
    MembershipEvents& membership() const { return *m_membership; }
    MessageEvents& messages() const { return *m_messages; }
    InputCommands& input() const { return *m_input; }
    NickListMenu& nickListMenu() const { return *m_nickListMenu; }
    ChannelListController& channelList() const { return *m_channelList; }
    // Opens irc:// links: connects, joins, opens private pages.
    LinkOpener& links() const { return *m_links; }
    ConversationLogs& logs() const { return *m_logs; }
    Alerts& alerts() const { return *m_alerts; }
    // The pop-up notices through the desktop's notification service.
    DesktopNotices& desktopNotices() const { return *m_desktopNotices; }
    // The tray icon with the unread private messages and mentions.
    TrayIcon& tray() const { return *m_tray; }
    // The bot's rules, run by the message and membership events.
    BotRules& bot() const { return *m_bot; }
    // The TCP connection under the engine.
    brevlan::Transport& transport() const { return *m_transport; }
    // The menu the commands window fills.
    QMenu* commandsMenu() const { return m_commandsMenu; }
    const brevlan::DataFolder& dataFolder() const { return m_folder; }

    // ---- Tool buttons -------------------------------------------------------
    void clearActiveView();
    // Hides the channel list page, or closes a conversation page (leaving a
    // channel first while connected).
    void closeActivePage();
    void openSettings();
    void openBotWindow();
    void openFavoritesMenu();
    void addActivePageToFavorites();
    void openFavoritesDialog();
    void openChannelProperties();
    void openCommandsMenu();
    // Writes the help document when needed and opens it.
    void openHelp();
    // The help document's path while it exists (empty before the first
    // opening); it is removed when the window is destroyed.
    QString helpDocumentPath() const;
    // Shows the window (restored when minimised), raised and active.
    void bringToFront();
    // A mouse release over a view or a nick list: the focus goes back to the
    // active page's input line, its caret at the end.
    void returnFocusToInput();
    // Moves a top-level window (and shrinks it when larger) fully inside the
    // available screen area.
    void fitOnScreen(QWidget* window) const;
    // Keyboard page switching: the next or previous page with a visible tab
    // (step +1 / -1, wrapping round), and the number-th visible tab from 1.
    void stepActivePage(int step);
    void showVisiblePage(int number);

    // ---- Pages and conversation as the other windows see them ----------------
    // The one IRC engine, and its events as Qt signals (every part
    // subscribes there).
    IrcSession& engine() const { return *m_engine; }
    IrcSessionSignals& events() const { return *m_events; }
    // Appends a display line to the active page's view.
    void addActiveLine(const QString& displayLine);
    // Appends a display line to every page whose caption equals name
    // ignoring case.
    void addPageLine(const QString& name, const QString& displayLine);
    QString activeCaption() const;
    // The active page's input line, or null when it has none.
    QLineEdit* activeInputLine() const;
    // Names of the conversation pages whose caption equals caption exactly,
    // in page order.
    QStringList exactCaptionPages(const QString& caption) const;
    // Entries in the nick list of the named page; 0 when it is gone.
    int pageNickCount(const QString& pageName) const;
    // Appends a display line to the named page; nothing when it is gone.
    void addNamedPageLine(const QString& pageName, const QString& displayLine);
    // Appends a display line to the private page with nick (opened when there
    // is none) and makes it the active page.
    void addPrivateLine(const QString& nick, const QString& displayLine);
    // The text of the automatic away reply; empty when away is off.
    QString awayMessage() const;
    void setAwayMessage(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // While connected the first close sends QUIT and waits (at most
    // ChatTimings::quitWait) for the server to end the link, then closes.
    void closeEvent(QCloseEvent* event) override;
    // The first showing fits the window on the screen again, its frame known.
    void showEvent(QShowEvent* event) override;

private:
    void buildTopPanel();
    void buildMenus();
    void buildParts(MainWindowOptions& options);
    void buildSecurity(std::unique_ptr<CertificatePrompt> prompt);
    void buildLinkOpener();
    void bindParts();
    void bindDccOffers(DccReceiveWindow* dcc);
    void loadStoredFields();
    void bindPasswordStore();
    void storeFields();
    void layoutTopPanel();
    // A page was shown; left is the page shown before it.
    void onPageShown(ConversationPage* shown, ConversationPage* left);
    void showModal(QDialog* dialog);
    void buildShortcuts();
    // Every menu of the window gives the keyboard back to the input line.
    void returnFocusAfter(QMenu* menu);
    // A line on the active page when a file could not be handed to a program.
    void reportUnopened(const QString& path);
    void finishQuitWait();

    brevlan::DataFolder m_folder;
    TopicHistory m_topicHistory{m_folder};
    std::unique_ptr<brevlan::PasswordVault> m_ownPasswords; // when none was given
    brevlan::PasswordVault* m_passwords = nullptr;
    QMetaObject::Connection m_passwordOffer; // the password field's hand-over to the store
    RejoinPolicy m_rejoin;
    bool m_closing = false;
    brevlan::ScreenArea m_screenArea;
    ShownWindowFitter* m_shownWindows = nullptr;
    QTimer* m_quitTimer = nullptr;
    bool m_quitWaiting = false;
    bool m_quitDone = false;
    bool m_shownOnce = false;

    // Top panel.
    QWidget* m_topPanel = nullptr;
    QGroupBox* m_nickGroup = nullptr;
    QLineEdit* m_nickEdit = nullptr;
    QGroupBox* m_passwordGroup = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QGroupBox* m_serverGroup = nullptr;
    QComboBox* m_serverBox = nullptr;
    QGroupBox* m_voiceGroup = nullptr;
    QComboBox* m_voiceBox = nullptr;
    QPushButton* m_connectButton = nullptr;
    QLabel* m_awayLabel = nullptr;
    QToolButton* m_buttons[10] = {};
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_channelsButton = nullptr;
    QToolButton* m_logButton = nullptr;

    QMenu* m_commandsMenu = nullptr;
    QMenu* m_favoritesMenu = nullptr;

    // The other windows; null until set and again once one is destroyed.
    QPointer<CommandsDialog> m_commands;
    QPointer<FavoritesDialog> m_favorites;
    QPointer<BotWindow> m_botWindow;
    QPointer<ChannelPropertiesDialog> m_channelProperties;
    QPointer<DccReceiveWindow> m_dcc;

    // The parts, in building order (destroyed in the reverse order).
    std::unique_ptr<Alerts> m_alerts;
    DesktopNotices* m_desktopNotices = nullptr; // a child of the window
    TrayIcon* m_tray = nullptr;                 // a child of the window
    std::unique_ptr<brevlan::Transport> m_transport;
    std::unique_ptr<IrcSession> m_engine;
    std::unique_ptr<IrcSessionSignals> m_events;
    brevlan::ClientSettings m_clientSettings;
    brevlan::WatchedWords m_watchedWords{m_clientSettings.watchedWords};
    QPointer<SettingsDialog> m_settingsWindow;
    std::unique_ptr<MainWindowServices> m_services;
    PageSet* m_pages = nullptr; // a child of the window, like the pages
    BotRules* m_bot = nullptr;  // a child of the window
    std::unique_ptr<ConversationLogs> m_logs;
    std::unique_ptr<LineLimit> m_lineLimit;
    std::unique_ptr<ConnectionController> m_connection;
    ConnectionSecurity* m_security = nullptr; // a child of the window
    std::unique_ptr<MembershipEvents> m_membership;
    std::unique_ptr<MessageEvents> m_messages;
    std::unique_ptr<PlaybackRequests> m_playback;
    std::unique_ptr<ChannelListController> m_channelList;
    std::unique_ptr<NumericReplies> m_replies;
    std::unique_ptr<InputCommands> m_input;
    std::unique_ptr<InputAssist> m_inputAssist;
    std::unique_ptr<NickListMenu> m_nickListMenu;
    std::unique_ptr<HelpDocument> m_help;
    std::unique_ptr<LinkOpener> m_links;
};
