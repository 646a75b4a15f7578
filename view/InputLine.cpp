/*
 * Extends a line edit by intercepting keys before QLineEdit gets them: Tab goes to the completer,
 * Up and Down to the history, and the rest passes through. Whatever changes the text, typed or set
 * by code, triggers a spelling pass that rebuilds the list of misspelt spans and redraws the
 * underlines. The context menu looks up its word in that same list.
 */
#include "view/InputLine.h"

#include "platform/QtText.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCharFormat>

namespace {

// Suggestions shown in the context menu at most.
constexpr int kMenuSuggestions = 6;

// The nick's name proper: without the decoration around it ("[Vasya]_").
QStringView nickName(QStringView nick) {
    // For "[Vasya]_" the bounds shrink from 0 and 8 to 1 and 6, leaving "Vasya". A nick with no
    // letter or digit gives an empty view.
    qsizetype from = 0;
    qsizetype to = nick.size();
    while (from < to && !nick[from].isLetterOrNumber())
        ++from;
    while (to > from && !nick[to - 1].isLetterOrNumber())
        --to;
    return nick.mid(from, to - from);
}

} // namespace

InputLine::InputLine(QWidget* parent) : QLineEdit(parent) {
    // textChanged also fires for setText, so completed words and recalled history lines are
    // checked too; textEdited would miss them.
    connect(this, &QLineEdit::textChanged, this, [this] { checkSpelling(); });
}

void InputLine::setCompletionSource(std::unique_ptr<brevlan::CompletionSource> source) {
    m_source = std::move(source);
}

void InputLine::setNickSuffix(bool on) {
    m_completer.setLineStartSuffix(on ? QStringLiteral(", ") : QString());
}

void InputLine::setSpellChecker(brevlan::SpellChecker* checker) {
    m_checker = checker;
    // Checks at once, so setting null also removes the underlines already drawn.
    checkSpelling();
}

void InputLine::addToHistory(const QString& line) {
    m_history.add(line);
}

// Tab and Shift+Tab complete here before focus navigation could see them.
bool InputLine::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Shift+Tab can arrive as Backtab or as Tab with Shift held; both step backwards.
            completeWord(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void InputLine::keyPressEvent(QKeyEvent* event) {
    // Arrow keys can carry the keypad modifier, so it is ignored here. Other modifiers leave the
    // key to QLineEdit.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && event->key() == Qt::Key_Up) {
        if (const auto line = m_history.older(text()))
            showLine(*line);
        return;
    }
    if (plain && event->key() == Qt::Key_Down) {
        if (const auto line = m_history.newer())
            showLine(*line);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool InputLine::focusNextPrevChild(bool) {
    return false;
}

void InputLine::completeWord(bool backwards) {
    if (!m_source)
        return;
    const auto result = m_completer.complete(text(), cursorPosition(), *m_source, backwards);
    if (!result)
        return;
    // setText puts the caret at the end, so the completer's position has to be set afterwards.
    setText(result->text);
    setCursorPosition(result->cursor);
}

void InputLine::showLine(const QString& line) {
    setText(line);
    end(false);
}

// ---- Spelling --------------------------------------------------------------

void InputLine::checkSpelling() {
    // Remembered so that underline also runs when the last misspelt word is gone, which clears the
    // old marks. A line that had none and has none skips the redraw.
    const bool hadAny = !m_misspelt.isEmpty();
    m_misspelt.clear();
    if (m_checker) {
        const QString line = text();
        for (const brevlan::WordSpan& span : brevlan::spellWords(line))
            if (!m_checker->isCorrect(line.mid(span.start, span.length)))
                m_misspelt.append(span);
        // The nicks are fetched once, and only when some word is unknown.
        if (!m_misspelt.isEmpty() && m_source) {
            const QStringList nicks = m_source->nicks();
            m_misspelt.removeIf([&](const brevlan::WordSpan& span) {
                return isNick(QStringView(line).mid(span.start, span.length), nicks);
            });
        }
    }
    if (hadAny || !m_misspelt.isEmpty())
        underline();
}

// Nicks of the page are never flagged, with or without their decoration.
bool InputLine::isNick(QStringView word, const QStringList& nicks) {
    for (const QString& n : nicks) {
        const QStringView name = nickName(n);
        // Equal lengths turn the prefix test into a whole-word match, so the beginning of a nick
        // alone does not count.
        if (name.size() == word.size() && brevlan::startsWithText(name, word))
            return true;
    }
    return false;
}

// The underlines go into the line's text layout as input-method formats,
// the one way a line edit draws formats of its own over its text; their
// positions count from the caret.
void InputLine::underline() {
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    QList<QInputMethodEvent::Attribute> attributes;
    const int caret = cursorPosition();
    // A word starting at 6 with the caret at 10 gets start -4.
    for (const brevlan::WordSpan& span : m_misspelt)
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                       span.start - caret, span.length, wavy));
    // The event carries no preedit or commit text, so it changes only the formats and not the
    // line. That also means it does not set off another spelling pass through textChanged.
    QInputMethodEvent formats(QString(), attributes);
    QLineEdit::inputMethodEvent(&formats);
}

QMenu* InputLine::createContextMenuAt(int position) {
    QMenu* menu = createStandardContextMenu();
    if (!m_checker)
        return menu;
    const auto at = std::find_if(m_misspelt.cbegin(), m_misspelt.cend(), [&](const auto& s) {
        // Both ends count as inside: a word at 0 of length 5 matches positions 0 to 5, including
        // the caret just behind it.
        return position >= s.start && position <= s.start + s.length;
    });
    if (at == m_misspelt.cend())
        return menu;
    // Copied because the list is rebuilt whenever the text changes, which can happen before a menu
    // entry is chosen.
    const brevlan::WordSpan span = *at;
    const QString word = text().mid(span.start, span.length);
    // Each new entry goes in front of this one, so the order becomes suggestions, dictionary
    // entry, separator, standard entries.
    QAction* first = menu->actions().value(0);
    // A choice made later applies only while the word is still where it was.
    const auto stillThere = [this, span, word] {
        return text().mid(span.start, span.length) == word;
    };
    const QStringList suggestions = m_checker->suggestions(word).mid(0, kMenuSuggestions);
    for (const QString& s : suggestions) {
        QAction* choice = new QAction(s, menu);
        connect(choice, &QAction::triggered, this, [this, span, s, stillThere] {
            if (!stillThere())
                return;
            // insert replaces the selection, and the resulting textChanged checks the line again.
            setSelection(span.start, span.length);
            insert(s);
        });
        menu->insertAction(first, choice);
    }
    if (suggestions.isEmpty()) {
        QAction* none = new QAction(QStringLiteral("Нет вариантов"), menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    QAction* add = new QAction(QStringLiteral("Добавить в словарь"), menu);
    connect(add, &QAction::triggered, this, [this, word] {
        // Tested again because the checker may have been unset after the menu was built.
        if (!m_checker)
            return;
        m_checker->addWord(word);
        // Adding a word leaves the text as it is, so no textChanged comes and the check must be
        // called here.
        checkSpelling();
    });
    menu->insertAction(first, add);
    menu->insertSeparator(first);
    return menu;
}

void InputLine::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenuAt(cursorPositionAt(event->pos()));
    // popup returns at once while the menu stays open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
