// The input line of a page: a line edit that also completes nicks, channels
// and commands with Tab (Tab never leaves the line), walks the lines sent
// from it with Up and Down, and underlines misspelt words, offering
// suggestions and "add to dictionary" in its context menu. What Enter does
// is up to the page; it tells the line what was sent (addToHistory).
#pragma once

#include "platform/SpellChecker.h"
#include "view/CompletionSource.h"
#include "view/InputHistory.h"
#include "view/NickCompleter.h"
#include "view/SpellWords.h"

#include <QLineEdit>
#include <memory>

class QMenu;

class InputLine : public QLineEdit {
    Q_OBJECT
public:
    explicit InputLine(QWidget* parent = nullptr);

    // Where Tab finds its words; none: Tab does nothing.
    void setCompletionSource(std::unique_ptr<brevlan::CompletionSource> source);
    const brevlan::CompletionSource* completionSource() const { return m_source.get(); }
    // Whether a nick completed at the line's start gets ", ".
    void setNickSuffix(bool on);

    // The dictionary to check against, shared by the lines (put it behind a
    // CachedSpellChecker: every change of the text checks every word); null:
    // no checking. The checker must outlive the line or be unset first.
    void setSpellChecker(brevlan::SpellChecker* checker);

    // A line was sent from here: it joins the history and the walk restarts.
    void addToHistory(const QString& line);
    const brevlan::InputHistory& history() const { return m_history; }

    // The words underlined now, in text order.
    const QList<brevlan::WordSpan>& misspelt() const { return m_misspelt; }

    // The context menu for a click at character position: the standard
    // entries, after the suggestions for a misspelt word there.
    QMenu* createContextMenuAt(int position);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void completeWord(bool backwards);
    void showLine(const QString& text);
    void checkSpelling();
    static bool isNick(QStringView word, const QStringList& nicks);
    void underline();

    std::unique_ptr<brevlan::CompletionSource> m_source;
    brevlan::NickCompleter m_completer;
    brevlan::InputHistory m_history;
    brevlan::SpellChecker* m_checker = nullptr;
    QList<brevlan::WordSpan> m_misspelt;
};
