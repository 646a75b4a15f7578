// The command parameters window behind the main window's "Команды" menu.
// Three menu items send their command at once; the others prepare this
// window with a title, a prompt and a starting text, and "OK" turns the typed
// text into one command line chosen by the window's title.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QGroupBox;
class QLineEdit;
class QMenu;
class QPoint;

namespace brevlan {
class ChannelJoiner;
class ConnectionRecovery;
class ConnectionState;
class LineSender;
class LogAppender;
class PageDirectory;
class PageWriter;
} // namespace brevlan

// What the commands window asks of the main window.
struct CommandsServices {
    brevlan::LineSender& sender;
    brevlan::ChannelJoiner& joiner;
    brevlan::ConnectionRecovery& recovery;
    const brevlan::ConnectionState& connection;
    const brevlan::PageDirectory& pages;
    brevlan::PageWriter& writer;
    brevlan::LogAppender& logs;
};

class CommandsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommandsDialog(const CommandsServices& services, QWidget* parent = nullptr);

    // Fills menu (named "Irc_Commands_PopupMenu") with every item and
    // submenu of the commands menu, bound to this window.
    void buildCommandsMenu(QMenu& menu);

    // The speed button "Команды": pops menu up at globalPos when connected,
    // otherwise shows the red note on the active page.
    void popUpCommandsMenu(QMenu& menu, const QPoint& globalPos);

    // Sets title, prompt (the group box caption) and starting text, then
    // shows the window modal to the program (no nested event loop).
    void prepare(const QString& title, const QString& prompt, const QString& text);

    // "OK" (also Enter in the edit): builds and sends the command named by
    // the title, shows and logs the echo lines, closes the window.
    void sendCommand();

    // The immediate items: "AWAY", "LINKS", "ADMIN".
    void sendImmediate(const std::string& line);

signals:
    // "Включить режим AWAY" sent its line: text is the away reply from now on.
    void awayMessageSet(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString channelOrHash(bool withBlank) const;
    void engineSend(const std::function<void()>& operation);

    CommandsServices m_services;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_edit = nullptr;
};
