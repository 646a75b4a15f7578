// The sorted nick list of a channel page. Entries are a nick with an optional
// status prefix ("@" operator, "%" half-operator, "+" voice). The list keeps
// operators first, then half-operators, then voiced members, then everyone
// else, each group in case-insensitive order of the nick. Searching an entry
// ignores letter case; an entry is held at most once (ignoring case).
//
// NickList drives the page's QListWidget and keeps a mirror of its sort keys,
// so a search or an insertion costs a binary search, and a whole names reply
// replaces the widget's rows in one batch.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QListWidget;

class NickList : public QObject {
    Q_OBJECT
public:
    // The nick list attached to box, created on first use (a child of box).
    static NickList* of(QListWidget* box);

    explicit NickList(QListWidget* box);

    QListWidget* box() const { return m_box; }
    int count() const;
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

    // The sort key of an entry: its prefix rank followed by the upper-cased nick.
    static QString sortKey(const QString& entry);

private:
    // The row where key is, or would be inserted.
    qsizetype lowerBound(const QString& key) const;
    // Rebuilds the mirror when the widget was changed behind our back.
    void syncMirror() const;

    // Marks the widget changes this class makes itself.
    struct Editing {
        explicit Editing(NickList& list) : m_list(list) { m_list.m_editing = true; }
        ~Editing() { m_list.m_editing = false; }
        NickList& m_list;
    };

    QListWidget* m_box;
    mutable std::vector<QString> m_keys; // sort keys, one per row, in row order
    mutable bool m_stale = true;
    bool m_editing = false;
};
