// The rows of the channel list, kept sorted by channel name (ignoring letter
// case), with each row's height cached together with the width it was
// measured at, and the rows a query (search text, user bounds, order) shows.
//
// A listing brings tens of thousands of rows one at a time. Each add() only
// appends to a pending batch; shortly after, the batch is sorted and merged
// into the rows, a few thousand rows per pass of the event loop (or all at
// once by flush()), so adding costs the same for the last row as for the
// first, the view lays out once per batch, not once per row, and the window
// paints between batches.
//
// The model's rows (rowCount, row, heights) are the shown ones, in the
// query's order. A query is applied by one pass over the rows; a query that
// narrows the last one (the user typed one more letter) passes over the rows
// shown only. Each row keeps its user count and, once a search text was
// given, the upper-cased plain text searched in (all of them in one buffer),
// so typing costs no parsing.
#pragma once

#include "chat/ChannelListQuery.h"

#include <QAbstractListModel>
#include <QString>
#include <QTimer>
#include <vector>

class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Unknown height of a row (not measured yet).
    static constexpr int kUnmeasured = -1;

    explicit ChannelListModel(QObject* parent = nullptr);

    // Rows shown.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Rows listed so far (pending rows included), shown or not.
    int count() const { return int(m_rows.size() + m_pending.size()); }
    // Rows merged so far, shown or not.
    int listedCount() const { return int(m_rows.size()); }
    // Removes every row, pending ones included. The query stays.
    void clear();
    // Adds a row ("#name users :topic"); it is listed at its sorted place with
    // the next merge.
    void add(const QString& row);
    // Merges every pending row now.
    void flush();
    bool hasPending() const { return !m_pending.empty(); }

    const ChannelListQuery& query() const { return m_query; }
    // Makes the rows' search texts in short passes while the program is idle
    // (the user is about to search), so the first letter typed finds them
    // made; rows merged meanwhile are included.
    void prepareSearch();
    // True when every listed row's search text is made.
    bool searchPrepared() const;
    // Shows the rows the query selects, in its order.
    void setQuery(const ChannelListQuery& query);

    // The text of a shown row; empty when out of range.
    QString row(int index) const;
    // The index of the shown row with exactly this text, or -1.
    int indexOf(const QString& text) const;
    // The cached height of a shown row and the width it was measured at.
    int cachedHeight(int index) const;
    int measuredWidth(int index) const;
    void setHeight(int index, int height, int width);

    // Order of two rows: channel names ignoring case, then the whole text.
    static bool lessThan(const QString& a, const QString& b);
    // The user count of a row (the number after its name; 0 without one).
    static int usersOf(const QString& row);
    // The text a search looks in: the channel name and the topic as drawn
    // (without codes), upper-cased, with a line break between them.
    static QString searchKeyOf(const QString& row);

signals:
    // Rows were merged into the list (the view re-measures what it shows).
    void rowsMerged();

private:
    // Merges up to maxRows pending rows (the oldest first).
    void merge(size_t maxRows);
    // Rebuilds the order of all rows and the rows shown (inside a reset).
    void rebuildShown();
    // Keeps of `from` (indices of m_rows) the rows the query accepts.
    void pickShown(const std::vector<int>& from);
    void prepareSlice();
    // Room in m_keys for the search texts of every row, before the first.
    void reserveKeys();

    // Appends searchKeyOf(row) to keys.
    static void appendSearchKey(const QString& row, QString& keys);

    struct Row {
        QString text;
        int keyStart = -1; // where searchKeyOf(text) is in m_keys; -1: not kept
        int keyLength = 0;
        int nameLength = 0; // characters before the first blank
        int users = 0;
        int height = kUnmeasured;
        int width = 0;
    };
    static Row makeRow(const QString& text);
    // Makes and keeps the row's search text unless it has one; false when
    // the buffer is full.
    bool keepKey(Row& row);
    static bool rowLess(const Row& a, const Row& b);
    const Row* shownRow(int index) const;
    Row* shownRow(int index);

    std::vector<Row> m_rows; // every merged row, by name
    std::vector<Row> m_pending;
    ChannelListQuery m_query;
    std::vector<int> m_shown; // indices of m_rows shown, in the query's order
    // The search texts of the rows, one after another, made by the first
    // search; a row merged later appends its own.
    QString m_keys;
    QTimer m_merge;
    QTimer m_prepare;
    bool m_prepareWanted = false; // rows merged later get theirs too
};
