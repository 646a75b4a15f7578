// The sorted nick list of a channel page: a view of the engine's record of
// the channel. Entries are a nick with an optional status prefix, one of the
// server's prefixes ("@" operator, "%" half-operator, "+" voice until the
// server announces its own, such as "~&@%+"). The list keeps the prefixes'
// groups in the server's order, then everyone else, each group in
// case-insensitive order of the nick. Searching an entry ignores letter case;
// an entry is held at most once (ignoring case).
//
// showChannel and channelUpdated keep one row per member of the channel,
// with the prefix of the member's highest status. NickList is the model the
// page's NickListView shows: one entry text and its sort key per row, so a
// search or an insertion costs a binary search, and a whole names reply
// replaces the rows in one reset.
#pragma once

#include "engine/IrcRecords.h"
#include "engine/ServerFeatures.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <vector>

class NickListView;

class NickList : public QAbstractListModel {
    Q_OBJECT
public:
    // The list shown by box; null for none.
    static NickList* of(const NickListView* box);

    explicit NickList(QObject* parent = nullptr);

    int count() const { return int(m_entries.size()); }
    // The entry of row; empty outside the list.
    QString entryAt(int row) const;
    // True when an entry equal to entry, ignoring case, is listed.
    bool contains(const QString& entry) const;
    // Adds entry at its sorted place; false when an equal entry (ignoring
    // case) is listed already or entry holds no nick.
    bool add(const QString& entry);
    // Removes the entry equal to entry ignoring case; false when none.
    bool remove(const QString& entry);
    // Replaces the whole list by entries (any order; repeats are dropped).
    void replaceAll(const QStringList& entries);
    void clear();
    // The entries in list order.
    QStringList entries() const;

    // The status prefixes in rank order, highest first ("@%+" by default).
    // Changing them sorts the list anew.
    QString prefixes() const { return m_prefixes; }
    void setPrefixes(const QString& prefixes);

    // The sort key of an entry: its prefix rank followed by the upper-cased nick.
    QString sortKey(const QString& entry) const;

    // --- The channel's members --------------------------------------------
    // The entry of a member: the server's prefix of its highest status
    // (flags MemberOp, ...) followed by the nick.
    static QString entryOf(const QString& nick, int flags, const brevlan::ServerFeatures& features);
    // The nick of an entry: the entry without its status prefix.
    QString nickOf(const QString& entry) const;
    // The row of nick whatever its prefix; empty when none.
    QString entryOfNick(const QString& nick) const;
    // Makes entry the only row of its nick (with any prefix) in the list.
    void showMember(const QString& nick, const QString& entry);
    // Removes the row of nick whatever its prefix; false when none.
    bool removeMember(const QString& nick);
    // Replaces the whole list by the channel's members.
    void showChannel(const IrcChannel& channel, const brevlan::ServerFeatures& features);
    // Follows one change of the channel's record (its onChannelUpdate):
    // joins, departures, nick and status changes; a names reply waits for
    // showChannel at its end.
    void channelUpdated(const IrcChannel& channel, ChannelUpdateType type, const IrcUser* user,
                        int info, const brevlan::ServerFeatures& features);

    // --- The model the view shows: one column, the entry as display text.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // The row where key is, or would be inserted.
    qsizetype lowerBound(const QString& key) const;
    void eraseRow(qsizetype row);

    // The row of nick with any prefix, or -1.
    qsizetype rowOfNick(const QString& nick) const;
    bool hasPrefix(const QString& entry) const;

    QString m_prefixes = QStringLiteral("@%+");
    std::vector<QString> m_entries; // the rows' texts, in row order
    std::vector<QString> m_keys;    // their sort keys, one per row
};
