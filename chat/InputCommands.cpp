#include "chat/InputCommands.h"

#include "chat/ConversationLogs.h"
#include "chat/DisplayLine.h"
#include "chat/PageSet.h"
#include "chat/ServerLink.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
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

// Hands the key presses of an input line to the input commands, and the
// scroll keys to the view of its page. A line that Enter or Ctrl+Enter sent
// (the commands clear it then) joins the line's history.
class InputKeys : public QObject {
public:
    InputKeys(InputCommands* commands, QLineEdit* edit, MessageView* view)
        : QObject(edit), m_commands(commands), m_view(view) {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const QPointer<InputLine> typedOn(qobject_cast<InputLine*>(watched));
        const QString typed = enter && typedOn ? typedOn->text() : QString();
        const auto remember = [&] {
            if (typedOn && !typed.isEmpty() && typedOn->text().isEmpty())
                typedOn->addToHistory(typed);
        };
        if (m_commands->handleKey(key->key(), key->modifiers())) {
            remember();
            return true;
        }
        // Page Up/Down, Ctrl+Home and Ctrl+End scroll the page's view.
        const bool pageKey = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        const bool endKey = (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
                            key->modifiers() == Qt::ControlModifier;
        if ((pageKey || endKey) && m_view)
            return m_view->scrollByKey(key->key(), key->modifiers());
        if (enter)
            m_commands->submitInputLine();
        remember();
        return false; // Enter itself goes on to the line as usual
    }

private:
    InputCommands* m_commands;
    MessageView* m_view; // the same page's, which outlives the input line's filter
};

bool isChannelCaption(const QString& caption) {
    return caption.startsWith(QLatin1Char('#'));
}

// An action goes to the conversation of a channel page or a private page; the
// server page has no partner to take it.
bool takesActions(const ConversationPage* page) {
    return isChannelCaption(page->caption()) || page->isConversation();
}

bool anyPage(const ConversationPage*) {
    return true;
}

std::string actionLine(const QString& caption, const QString& text) {
    return brevlan::irc::action(toUtf8(caption), toUtf8(text));
}

} // namespace

// The slash commands, tried in order; a line none of them takes goes to the
// server as typed, without its "/".
const InputCommands::Command InputCommands::kCommands[] = {
    {"/ME", false, &takesActions, &InputCommands::sendAction},
    {"/QUIT", false, &anyPage, &InputCommands::quit},
    {"/AWAY", false, &anyPage, &InputCommands::setAway},
    {"/MSG", false, &anyPage, &InputCommands::messageOrQuery},
    {"/QUERY", false, &anyPage, &InputCommands::messageOrQuery},
    {"/TOPIC", false, &anyPage, &InputCommands::topic},
    {"/NOTICE", false, &anyPage, &InputCommands::notice},
    {"/CLEAR", true, &anyPage, &InputCommands::clearView},
    {"/HELP", true, &anyPage, &InputCommands::openHelp},
};

InputCommands::InputCommands(QWidget* window, IrcSession& engine, PageSet& pages,
                             ServerLink& sender, ConversationLogs& logs)
    : m_window(window), m_engine(engine), m_pages(pages), m_sender(sender), m_logs(logs) {
    // Each input line's keys come here from when the line is made.
    connect(&pages, &PageSet::pageCreated, this, [this](ConversationPage* p) {
        connect(p, &ConversationPage::editMade, this,
                [this, p](QLineEdit* edit) { new InputKeys(this, edit, p->memo()); });
        if (QLineEdit* edit = p->editIfMade())
            new InputKeys(this, edit, p->memo());
    });
}

void InputCommands::setColorPicker(ColorPicker* picker, brevlan::ScreenArea area) {
    m_colorPicker = picker;
    m_screenArea = std::move(area);
}

QString InputCommands::ownNick() const {
    return fromUtf8(m_engine.nick());
}

void InputCommands::submitInputLine() {
    ConversationPage* page = m_pages.activePage();
    QLineEdit* edit = page ? page->edit() : nullptr;
    if (!edit || !m_engine.connected())
        return;
    const QString line = edit->text();
    if (line.isEmpty())
        return;
    Typed typed{page, edit, page->memo(), line, {}, ownNick()};
    // Sending a line shows the newest lines again.
    if (typed.view)
        typed.view->scrollToBottom();
    if (!line.startsWith(QLatin1Char('/'))) {
        sendChatLine(typed);
        return;
    }
    typed.terms = splitInputLine(line);
    const QString command = brevlan::upperCase(typed.terms.firstWord);
    const QString whole = brevlan::upperCase(line);
    for (const Command& row : kCommands) {
        if ((row.wholeLine ? whole : command) == QLatin1String(row.word) && row.applies(page)) {
            (this->*row.run)(typed);
            return;
        }
    }
    sendRaw(typed);
}

void InputCommands::sendChatLine(const Typed& t) {
    if (t.page->kind() == ConversationPage::Kind::Server) {
        // The server page has no conversation partner.
        addLine(t.view, coloured(LineColour::Warning,
                                 QStringLiteral("Это окно сервера: пишите сообщения на странице "
                                                "канала или привата, команды начинайте с /")));
        return;
    }
    const QString caption = t.page->caption();
    if (!m_sender.send(brevlan::irc::privmsg(toUtf8(caption), toUtf8(t.line))))
        return;
    const QString shown = maskServicePassword(caption, t.line);
    addLine(t.view, m_pages.messageLine(t.own, shown));
    m_logs.append(caption, t.own, shown);
    t.edit->clear();
}

void InputCommands::sendAction(const Typed& t) {
    if (!m_sender.send(actionLine(t.page->caption(), t.terms.arguments)))
        return;
    echoAction(t.page, t.own, t.terms.arguments);
    t.edit->clear();
}

void InputCommands::quit(const Typed& t) {
    try {
        m_engine.sendQuit(toUtf8(t.terms.arguments + QStringLiteral(" - ")) +
                          m_engine.replies().clientInfo);
    } catch (const std::exception& e) {
        m_sender.reconnect(fromUtf8(e.what()));
        return;
    }
    t.edit->clear();
    m_sender.disconnectLink();
}

void InputCommands::setAway(const Typed& t) {
    if (!m_sender.send(brevlan::irc::away(toUtf8(t.terms.arguments))))
        return;
    emit awayMessageSet(t.terms.arguments);
    t.edit->clear();
}

void InputCommands::messageOrQuery(const Typed& t) {
    privateMessage(brevlan::upperCase(t.terms.firstWord) == QLatin1String("/QUERY"), t);
}

void InputCommands::topic(const Typed& t) {
    // Without a text after the channel this asks for the topic.
    const std::string sent =
        t.terms.target.isEmpty()
            ? brevlan::irc::topic(toUtf8(t.terms.arguments))
            : brevlan::irc::topic(toUtf8(t.terms.target), toUtf8(t.terms.message));
    if (!m_sender.send(sent))
        return;
    t.edit->clear();
}

void InputCommands::notice(const Typed& t) {
    if (t.terms.target.isEmpty()) {
        addLine(t.view,
                coloured(LineColour::Warning,
                         QStringLiteral("Напишите ник или канал и текст: /notice ник текст")));
        return;
    }
    if (!m_sender.send(brevlan::irc::notice(toUtf8(t.terms.target), toUtf8(t.terms.message))))
        return;
    addLine(t.view,
            coloured(LineColour::Notice, QStringLiteral("* - ") + t.own + QStringLiteral(" - ") +
                                             maskMessageArguments(t.terms.arguments)));
    t.edit->clear();
}

void InputCommands::clearView(const Typed& t) {
    if (t.view)
        t.view->clear();
    t.edit->clear();
}

void InputCommands::openHelp(const Typed& t) {
    t.edit->clear();
    emit helpRequested();
}

void InputCommands::sendRaw(const Typed& t) {
    if (!m_sender.send(brevlan::irc::raw(toUtf8(t.line.mid(1)))))
        return;
    t.edit->clear();
}

// "/msg target text" and "/query target text": to the page of that nick when
// one is open (it becomes the active page), otherwise "/msg" shows the line
// on the current page and "/query" opens a private page for the nick.
void InputCommands::privateMessage(bool query, const Typed& typed) {
    const InputTerms& t = typed.terms;
    ConversationPage* typedOn = typed.page;
    QLineEdit* edit = typed.edit;
    const QString& own = typed.own;
    const QString shown = maskMessageArguments(t.arguments);
    if (t.target.isEmpty()) {
        // "/query nick" alone opens the conversation without sending anything.
        if (query && !t.arguments.isEmpty()) {
            const QVector<ConversationPage*> open = m_pages.pagesByExactCaption(t.arguments);
            ConversationPage* p = open.isEmpty()
                                      ? m_pages.createPrivatePage(t.arguments, PagePicture::Private)
                                      : open.front();
            edit->clear();
            m_pages.setActivePage(p);
        } else {
            addLine(typedOn->memo(),
                    coloured(LineColour::Warning,
                             QStringLiteral("Напишите ник и текст: /msg ник текст")));
        }
        return;
    }
    const std::string sent = brevlan::irc::privmsg(toUtf8(t.target), toUtf8(t.message));
    m_logs.append(typedOn->caption(), own, shown);
    // On the target's own page the line is the user's, without the target.
    const QString said = maskServicePassword(t.target, t.message);
    const QVector<ConversationPage*> pages = m_pages.pagesByExactCaption(t.target);
    for (ConversationPage* p : pages) {
        if (!m_sender.send(sent))
            return;
        addLine(p->memo(), m_pages.messageLine(own, said));
        edit->clear();
        m_pages.setActivePage(p);
    }
    if (!pages.isEmpty())
        return;
    if (!query) {
        if (!m_sender.send(sent))
            return;
        addLine(typedOn->memo(), coloured(LineColour::OwnElsewhere,
                                          QLatin1Char('<') + own + QStringLiteral("> ") + shown));
        edit->clear();
        return;
    }
    ConversationPage* created =
        m_pages.createPrivatePage(t.target, PagePicture::Private, own, said);
    if (!m_sender.send(sent))
        return;
    edit->clear();
    if (created)
        m_pages.setActivePage(created);
}

// An own action sent on page: shown in its view and logged.
void InputCommands::echoAction(ConversationPage* page, const QString& own, const QString& text) {
    addLine(page->memo(),
            coloured(LineColour::Action, QStringLiteral("* ") + own + QLatin1Char(' ') + text));
    m_logs.append(page->caption(), own, text);
}

bool InputCommands::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    closeColorPicker();
    if (!(modifiers & Qt::ControlModifier))
        return false;
    ConversationPage* page = m_pages.activePage();
    QLineEdit* edit = page ? page->edit() : nullptr;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!edit || !takesActions(page) || !m_engine.connected() || edit->text().isEmpty())
            return true;
        const QString line = edit->text();
        // A failed send has gone to reconnecting; the action is still shown.
        m_sender.send(actionLine(page->caption(), line));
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

// Ctrl+K: the colour picker opens just above the active input line, over
// the bottom of the view (the tabs below the line stay uncovered), inside
// the screen's available area.
void InputCommands::showColorPicker() {
    if (!m_colorPicker)
        return;
    QLineEdit* edit = m_pages.activeInputLine();
    if (!edit)
        return;
    const QRect line(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    const QRect area = m_screenArea ? m_screenArea(m_colorPicker) : QRect();
    m_colorPicker->openAbove(line, area);
}

// Any key in an input line closes the colour picker.
void InputCommands::closeColorPicker() {
    if (m_colorPicker && m_colorPicker->isVisible())
        m_colorPicker->close();
}
