// The input line of every page: Enter sends a chat message or runs a slash
// command, Ctrl+Enter sends an action, Ctrl+B/K/R/U insert formatting codes.
// Both handlers work on the active page's input line and view.
#include "chat/MainWindow.h"

#include "chat/DisplayLine.h"
#include "chat/InputTerms.h"
#include "chat/PageCompletion.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/HunspellSpellChecker.h"
#include "platform/QtText.h"
#include "view/ColorPicker.h"
#include "view/Formatting.h"
#include "view/InputLine.h"
#include "view/MessageView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

// Hands the key presses of an input line to the main window's two handlers.
// A line that Enter or Ctrl+Enter sent (the handlers clear it then) joins
// the line's history.
class InputKeys : public QObject {
public:
    InputKeys(MainWindow* form, QLineEdit* edit) : QObject(edit), m_form(form) {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = static_cast<QLineEdit*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const QPointer<QLineEdit> typedOn(edit);
        const QString typed = enter ? edit->text() : QString();
        const auto remember = [&] {
            if (enter && typedOn && typedOn->text().isEmpty() && !typed.isEmpty())
                if (auto* line = qobject_cast<InputLine*>(typedOn.data()))
                    line->addToHistory(typed);
        };
        if (m_form->Irc_Channels_EditKeyDown(edit, key->key(), key->modifiers())) {
            remember();
            return true;
        }
        if (enter)
            m_form->Irc_Channels_MessageText_EditKeyPress(edit, QLatin1Char('\r'));
        remember();
        return false; // Enter itself goes on to the line as usual
    }

private:
    MainWindow* m_form;
};

// An action goes to the conversation of a channel page or a private page; the
// server page has no partner to take it.
bool takesActions(const ConversationPage* page) {
    return MainWindow::isChannelCaption(page->caption()) || page->isConversation();
}

std::string actionLine(const QString& caption, const QString& text) {
    return brevlan::irc::action(toUtf8(caption), toUtf8(text));
}

} // namespace

void MainWindow::bindInputEvents() {
    m_inputSettings.load(m_folder.configIni());
    if (m_inputSettings.spellCheck)
        m_spellChecker =
            m_makeSpellChecker ? m_makeSpellChecker() : brevlan::openHunspell(m_folder);
    connect(this, &MainWindow::pageCreated, this, [this](ConversationPage* p) {
        if (!p->edit())
            return;
        new InputKeys(this, p->edit());
        if (auto* line = qobject_cast<InputLine*>(p->edit())) {
            line->setCompletionSource(std::make_unique<PageCompletion>(*this, *p));
            line->setNickSuffix(m_inputSettings.nickSuffix);
            line->setSpellChecker(m_spellChecker.get());
        }
    });
}

QString MainWindow::AwayMessage() const {
    return m_awayMessage;
}

void MainWindow::setAwayMessage(const QString& text) {
    m_awayMessage = text;
}

QString MainWindow::ownNick() const {
    return fromUtf8(IdIRC->nick());
}

// Enter in an input line: a chat message to the page's conversation, or a
// command (the table below, first match wins). A line is cleared only after
// it was sent; a failed send goes to Reconnect and leaves the text in place.
void MainWindow::Irc_Channels_MessageText_EditKeyPress(QLineEdit*, QChar Key) {
    if (Key != QLatin1Char('\r'))
        return;
    ConversationPage* page = activePage();
    QLineEdit* edit = page ? page->edit() : nullptr;
    if (!edit || !IdIRC->connected())
        return;
    const QString line = edit->text();
    if (line.isEmpty())
        return;
    const QString caption = page->caption();
    MessageView* view = page->memo();
    const QString own = ownNick();

    if (!line.startsWith(QLatin1Char('/'))) {
        if (page->kind() == ConversationPage::Kind::Server) {
            // The server page has no conversation partner.
            addLine(view,
                    coloured(4, QStringLiteral(
                                    "Это окно сервера: пишите сообщения на странице канала или "
                                    "привата, команды начинайте с /")));
            return;
        }
        if (!send(brevlan::irc::privmsg(toUtf8(caption), toUtf8(line))))
            return;
        const QString shown = maskServicePassword(caption, line);
        addLine(view, coloured(1, QLatin1Char('<') + own + QStringLiteral("> ") + shown));
        IRCLogs(caption, own, shown);
        edit->clear();
        return;
    }

    const InputTerms t = splitInputLine(line);
    const QString command = brevlan::upperCase(t.firstWord);
    const QString whole = brevlan::upperCase(line);

    if (command == QLatin1String("/ME") && takesActions(page)) {
        if (!send(actionLine(caption, t.arguments)))
            return;
        echoAction(page, own, t.arguments);
        edit->clear();
    } else if (command == QLatin1String("/QUIT")) {
        try {
            IdIRC->sendQuit(toUtf8(t.arguments + QStringLiteral(" - ")) +
                            IdIRC->replies().clientInfo);
        } catch (const std::exception& e) {
            Reconnect(fromUtf8(e.what()));
            return;
        }
        edit->clear();
        transportDisconnect();
    } else if (command == QLatin1String("/AWAY")) {
        if (!send(brevlan::irc::away(toUtf8(t.arguments))))
            return;
        m_awayMessage = t.arguments;
        edit->clear();
    } else if (command == QLatin1String("/MSG") || command == QLatin1String("/QUERY")) {
        privateMessageCommand(command == QLatin1String("/QUERY"), t, edit);
    } else if (command == QLatin1String("/TOPIC")) {
        // Without a text after the channel this asks for the topic.
        const std::string sent = t.target.isEmpty()
                                     ? brevlan::irc::topic(toUtf8(t.arguments))
                                     : brevlan::irc::topic(toUtf8(t.target), toUtf8(t.message));
        if (!send(sent))
            return;
        edit->clear();
    } else if (command == QLatin1String("/NOTICE")) {
        if (t.target.isEmpty()) {
            addLine(view, coloured(4, QStringLiteral(
                                          "Напишите ник или канал и текст: /notice ник текст")));
            return;
        }
        if (!send(brevlan::irc::notice(toUtf8(t.target), toUtf8(t.message))))
            return;
        addLine(view, coloured(7, QStringLiteral("* - ") + own + QStringLiteral(" - ") +
                                      maskMessageArguments(t.arguments)));
        edit->clear();
    } else if (whole == QLatin1String("/CLEAR")) {
        if (view)
            view->clear();
        edit->clear();
    } else if (whole == QLatin1String("/HELP")) {
        edit->clear();
        Irc_Faq_SpeedButtonClick();
    } else {
        if (!send(brevlan::irc::raw(toUtf8(line.mid(1)))))
            return;
        edit->clear();
    }
}

// "/msg target text" and "/query target text": to the page of that nick when
// one is open (it becomes the active page), otherwise "/msg" shows the line
// on the current page and "/query" opens a private page for the nick.
void MainWindow::privateMessageCommand(bool query, const InputTerms& t, QLineEdit* edit) {
    ConversationPage* typedOn = activePage();
    const QString own = ownNick();
    const QString shown = maskMessageArguments(t.arguments);
    if (t.target.isEmpty()) {
        // "/query nick" alone opens the conversation without sending anything.
        if (query && !t.arguments.isEmpty()) {
            const QVector<ConversationPage*> open = pagesByExactCaption(t.arguments);
            ConversationPage* p = open.isEmpty()
                                      ? IrcNewPrivatPage(t.arguments, QString(), QString(), 7)
                                      : open.front();
            edit->clear();
            setActivePage(p);
        } else {
            addLine(typedOn->memo(),
                    coloured(4, QStringLiteral("Напишите ник и текст: /msg ник текст")));
        }
        return;
    }
    const std::string sent = brevlan::irc::privmsg(toUtf8(t.target), toUtf8(t.message));
    IRCLogs(typedOn->caption(), own, shown);
    const QVector<ConversationPage*> pages = pagesByExactCaption(t.target);
    for (ConversationPage* p : pages) {
        if (!send(sent))
            return;
        addLine(p->memo(), coloured(1, QLatin1Char('<') + own + QStringLiteral("> ") + shown));
        edit->clear();
        setActivePage(p);
    }
    if (!pages.isEmpty())
        return;
    if (!query) {
        if (!send(sent))
            return;
        addLine(typedOn->memo(),
                coloured(5, QLatin1Char('<') + own + QStringLiteral("> ") + shown));
        edit->clear();
        return;
    }
    ConversationPage* created = IrcNewPrivatPage(t.target, own, shown, 7);
    if (!send(sent))
        return;
    edit->clear();
    if (created)
        setActivePage(created);
}

// An own action sent on page: shown in its view and logged.
void MainWindow::echoAction(ConversationPage* page, const QString& own, const QString& text) {
    addLine(page->memo(), coloured(6, QStringLiteral("* ") + own + QLatin1Char(' ') + text));
    IRCLogs(page->caption(), own, text);
}

// Key down in an input line: closes the colour picker, then handles
// Ctrl+Enter (an action on a channel or private page) and the formatting
// keys. Returns true when the key is consumed.
bool MainWindow::Irc_Channels_EditKeyDown(QLineEdit*, int Key, Qt::KeyboardModifiers Shift) {
    closeColorPicker();
    if (!(Shift & Qt::ControlModifier))
        return false;
    ConversationPage* page = activePage();
    QLineEdit* edit = page ? page->edit() : nullptr;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!edit || !takesActions(page) || !IdIRC->connected() || edit->text().isEmpty())
            return true;
        const QString line = edit->text();
        // A failed send has gone to Reconnect; the action is still shown.
        send(actionLine(page->caption(), line));
        echoAction(page, ownNick(), line);
        edit->clear();
        return true;
    }
    case Qt::Key_B:
        if (edit)
            edit->insert(QString(IrcBoldCode));
        return true;
    case Qt::Key_R:
        if (edit)
            edit->insert(QString(IrcReverseCode));
        return true;
    case Qt::Key_U:
        if (edit)
            edit->insert(QString(IrcUnderlineCode));
        return true;
    case Qt::Key_K:
        showColorPicker();
        if (edit)
            edit->insert(QString(IrcColorCode));
        return true;
    default:
        return false;
    }
}

// Ctrl+K: the colour picker opens beside the active page's view.
void MainWindow::showColorPicker() {
    if (!IrcColorForm)
        return;
    const MessageView* view = activeMemo();
    IrcColorForm->openAt(QPoint(x() + 100, y() + (view ? view->height() : 0) + 90));
}

// Any key in an input line closes the colour picker.
void MainWindow::closeColorPicker() {
    if (IrcColorForm && IrcColorForm->isVisible())
        IrcColorForm->close();
}
