// The input line of every page: Enter sends a chat message or runs a slash
// command (a table of {word, handler} rows, first match wins), Ctrl+Enter
// sends an action, Ctrl+B/K/R/U insert formatting codes. Both keys work on
// the active page's input line and view.
#pragma once

#include "chat/InputTerms.h"
#include "view/WindowPlacement.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ColorPicker;
class ConversationLogs;
class ConversationPage;
class IrcSession;
class ServerLink;
class MessageView;
class PageSet;
class QLineEdit;

class InputCommands : public QObject {
    Q_OBJECT
public:
    // Watches the keys of every input line of pages; window places the
    // colour picker.
    InputCommands(QWidget* window, IrcSession& engine, PageSet& pages, ServerLink& sender,
                  ConversationLogs& logs);

    // The colour picker Ctrl+K opens, kept inside area's screen area.
    void setColorPicker(ColorPicker* picker, brevlan::ScreenArea area);

    // Enter in the active page's input line: a chat message to the page's
    // conversation, or a command. A line is cleared only after it was sent; a
    // failed send goes to reconnecting and leaves the text in place.
    void submitInputLine();
    // Key down in an input line: closes the colour picker, then handles
    // Ctrl+Enter and the formatting keys; true when the key is consumed.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

signals:
    // "/help" was typed.
    void helpRequested();
    // "/away" was sent with this text (empty: away off).
    void awayMessageSet(const QString& text);

private:
    // One typed command line on the active page.
    struct Typed {
        ConversationPage* page;
        QLineEdit* edit;
        MessageView* view;
        QString line;
        InputTerms terms;
        QString own;
    };
    // A row of the command table: the upper-cased word, whether it must be
    // the whole line, whether it applies on the page, and its handler.
    struct Command {
        const char* word;
        bool wholeLine;
        bool (*applies)(const ConversationPage* page);
        void (InputCommands::*run)(const Typed& typed);
    };
    static const Command kCommands[];

    void sendChatLine(const Typed& typed);
    void sendAction(const Typed& typed);
    void quit(const Typed& typed);
    void setAway(const Typed& typed);
    void messageOrQuery(const Typed& typed);
    void topic(const Typed& typed);
    void notice(const Typed& typed);
    void clearView(const Typed& typed);
    void openHelp(const Typed& typed);
    void sendRaw(const Typed& typed);
    void privateMessage(bool query, const Typed& typed);
    void echoAction(ConversationPage* page, const QString& own, const QString& text);
    QString ownNick() const;
    void showColorPicker();
    void closeColorPicker();

    QWidget* m_window;
    IrcSession& m_engine;
    PageSet& m_pages;
    ServerLink& m_sender;
    ConversationLogs& m_logs;
    QPointer<ColorPicker> m_colorPicker;
    brevlan::ScreenArea m_screenArea;
};
