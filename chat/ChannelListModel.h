// The rows of the channel list, kept sorted by channel name (ignoring letter
// case), with each row's height cached together with the width it was
// measured at.
//
// A listing brings tens of thousands of rows one at a time. Each add() only
// appends to a pending batch; the batch is sorted and merged into the rows
// once per pass of the event loop (or at once by flush()), so adding costs the
// same for the last row as for the first and the view lays out once per batch,
// not once per row.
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
    // Merges the pending rows now.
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
    struct Row {
        QString text;
        int height = kUnmeasured;
        int width = 0;
    };
    std::vector<Row> m_rows;
    std::vector<QString> m_pending;
    QTimer m_merge;
};
