// The automatic answer to private messages while the user is away. It is
// sent only for an away text the user set (never for the server's word
// alone, never empty), and to each nick at most once per away period: the
// period begins when the user sets a text and ends when the away mode ends.
// The nicks answered are bounded, so a flood of new nicks costs no memory
// beyond MaxNicks; past it nobody more is answered in that period.
#pragma once

#include <QSet>
#include <QString>

class AwayReplyPolicy {
public:
    static constexpr qsizetype MaxNicks = 1000;

    // The user set away with text; an empty text ends the away period.
    void setAwayText(const QString& text);
    // The away mode ended (the server's 305 or the user's own /AWAY).
    void awayEnded();

    const QString& text() const { return m_text; }

    // A private message from nick: true when the answer goes to it now (the
    // nick then counts as answered).
    bool replyTo(const QString& nick);

private:
    QString m_text;
    QSet<QString> m_answered; // upper-cased nicks
};
