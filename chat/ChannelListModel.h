// The rows of the channel list, kept sorted by channel name (ignoring letter
// case), with each row's height cached together with the width it was
// measured at.
//
// A listing brings tens of thousands of rows one at a time. Each add() only
// appends to a pending batch; shortly after, the batch is sorted and merged
// into the rows, a few thousand rows per pass of the event loop (or all at
// once by flush()), so adding costs the same for the last row as for the
// first, the view lays out once per batch, not once per row, and the window
// paints between batches.
#pragma once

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

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Rows listed so far (pending rows included).
    int count() const { return int(m_rows.size() + m_pending.size()); }
    // Removes every row, pending ones included.
    void clear();
    // Adds a row ("#name users :topic"); it is listed at its sorted place with
    // the next merge.
    void add(const QString& row);
    // Merges every pending row now.
    void flush();
    bool hasPending() const { return !m_pending.empty(); }

    // The text of a listed row; empty when out of range.
    QString row(int index) const;
    // The cached height of a row and the width it was measured at.
    int cachedHeight(int index) const;
    int measuredWidth(int index) const;
    void setHeight(int index, int height, int width);

    // Order of two rows: channel names ignoring case, then the whole text.
    static bool lessThan(const QString& a, const QString& b);

signals:
    // Rows were merged into the list (the view re-measures what it shows).
    void rowsMerged();

private:
    // Merges up to maxRows pending rows (the oldest first).
    void merge(size_t maxRows);

    struct Row {
        QString text;
        int nameLength = 0; // characters before the first blank
        int height = kUnmeasured;
        int width = 0;
    };
    static Row makeRow(const QString& text);
    static bool rowLess(const Row& a, const Row& b);
    std::vector<Row> m_rows;
    std::vector<Row> m_pending;
    QTimer m_merge;
};
