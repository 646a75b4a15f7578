// The unread private messages and mentions, per conversation, as the tray
// icon shows them: a message counts while its page is not in view, and a
// page that comes into view (or is closed) has nothing unread any more.
#pragma once

#include <QHash>
#include <QString>

class UnreadMessages {
public:
    enum class Kind { Private, Mention };

    // A private message or a mention arrived on conversation (a nick or a
    // channel; letter case ignored as IRC does).
    void add(const QString& conversation, Kind kind);
    // The conversation's page was looked at or closed.
    void clear(const QString& conversation);

    int privateCount() const { return m_private; }
    int mentionCount() const { return m_mentions; }
    bool isEmpty() const { return m_private == 0 && m_mentions == 0; }

    // The tray icon's tip: the program's name, then the counts that are not 0.
    QString toolTip(const QString& programName) const;

private:
    struct Counts {
        int privateMessages = 0;
        int mentions = 0;
    };
    QHash<QString, Counts> m_byConversation;
    int m_private = 0;
    int m_mentions = 0;
};
