// What the tool windows, the bot and the colour picker ask of the main window.
// The main window (MainWindow) implements it; tests implement it with a recorder.
// Methods added later get a default body so existing implementations still build.
#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class IrcSession;

class ChatHost {
public:
    virtual ~ChatHost() = default;

    // The one IRC engine (`IdIRC`).
    virtual IrcSession& engine() = 0;

    // Writes one line straight to the server through the transport (no send
    // event). On failure it calls Reconnect with the error's message and
    // returns false.
    virtual bool writeLine(const QString& line) = 0;

    // The one recovery operation for failed sends and lost connections.
    virtual void Reconnect(const QString& message) = 0;

    // Appends a display line (with formatting codes) to the active page's view.
    virtual void addActiveLine(const QString& displayLine) = 0;

    // Appends a display line to every page whose caption equals name when both
    // are upper-cased (case-insensitive).
    virtual void addPageLine(const QString& name, const QString& displayLine) = 0;

    // The active page's caption.
    virtual QString activeCaption() const = 0;

    // The active page's input line, or null when the active page has none.
    virtual QLineEdit* activeInputLine() = 0;

    // Appends one line to a conversation log.
    virtual void IRCLogs(const QString& name, const QString& nick, const QString& text) = 0;

    // The text of the automatic away reply; empty when away is off.
    virtual QString AwayMessage() const { return {}; }
    virtual void setAwayMessage(const QString&) {}

    // Names ("TabSheet<n>") of the conversation pages whose caption equals
    // caption exactly (letter case included), in page order.
    virtual QStringList exactCaptionPages(const QString& /*caption*/) const { return {}; }

    // Entries in the nick list of the named page; 0 when the page is gone.
    virtual int pageNickCount(const QString& /*pageName*/) const { return 0; }

    // Appends a display line to the view of the named page; nothing when the
    // page is gone.
    virtual void addNamedPageLine(const QString& /*pageName*/, const QString& /*displayLine*/) {}

    // The server as typed in the main window's server field.
    virtual QString serverAddress() const { return {}; }
};
