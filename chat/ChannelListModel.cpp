#include "chat/ChannelListModel.h"

#include <QStringView>
#include <algorithm>
#include <iterator>

namespace {

// A batch of rows is merged this long after its first row arrived, so a long
// listing is merged (and laid out) a few times per second, not once per row.
constexpr int kMergeDelayMs = 40;
// Rows merged in one pass of the event loop at most; more wait for the next
// pass, so the window paints between merges of a listing that came at once.
constexpr size_t kMergeRowsPerPass = 4000;

int nameLengthOf(const QString& row) {
    const qsizetype blank = row.indexOf(u' ');
    return int(blank < 0 ? row.size() : blank);
}

bool lessByName(const QString& a, int aName, const QString& b, int bName) {
    const int byName =
        QStringView(a).left(aName).compare(QStringView(b).left(bName), Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    return a < b;
}

} // namespace

ChannelListModel::ChannelListModel(QObject* parent) : QAbstractListModel(parent) {
    m_merge.setSingleShot(true);
    m_merge.setInterval(kMergeDelayMs);
    connect(&m_merge, &QTimer::timeout, this, [this] {
        merge(kMergeRowsPerPass);
        if (!m_pending.empty())
            m_merge.start(0);
    });
}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[size_t(index.row())].text;
    return {};
}

bool ChannelListModel::lessThan(const QString& a, const QString& b) {
    return lessByName(a, nameLengthOf(a), b, nameLengthOf(b));
}

ChannelListModel::Row ChannelListModel::makeRow(const QString& text) {
    return Row{text, nameLengthOf(text), kUnmeasured, 0};
}

bool ChannelListModel::rowLess(const Row& a, const Row& b) {
    return lessByName(a.text, a.nameLength, b.text, b.nameLength);
}

void ChannelListModel::clear() {
    m_merge.stop();
    m_pending.clear();
    m_pending.shrink_to_fit();
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

void ChannelListModel::add(const QString& row) {
    m_pending.push_back(makeRow(row));
    if (!m_merge.isActive())
        m_merge.start(kMergeDelayMs);
}

void ChannelListModel::flush() {
    m_merge.stop();
    merge(m_pending.size());
}

void ChannelListModel::merge(size_t maxRows) {
    if (m_pending.empty())
        return;
    // The newest rows wait when there are more than maxRows; order does not
    // matter, the batch is sorted.
    std::vector<Row> batch;
    if (m_pending.size() <= maxRows) {
        batch.swap(m_pending);
    } else {
        const auto from = m_pending.begin() + std::ptrdiff_t(maxRows);
        batch.assign(std::make_move_iterator(m_pending.begin()), std::make_move_iterator(from));
        m_pending.erase(m_pending.begin(), from);
    }
    std::stable_sort(batch.begin(), batch.end(), &ChannelListModel::rowLess);

    beginResetModel();
    std::vector<Row> merged;
    merged.reserve(m_rows.size() + batch.size());
    auto old = m_rows.begin();
    for (Row& row : batch) {
        // Rows already listed stay before an equal new row, as a sorted list
        // box inserts after its equals.
        while (old != m_rows.end() && !rowLess(row, *old))
            merged.push_back(std::move(*old++));
        merged.push_back(std::move(row));
    }
    std::move(old, m_rows.end(), std::back_inserter(merged));
    m_rows.swap(merged);
    endResetModel();
    emit rowsMerged();
}

QString ChannelListModel::row(int index) const {
    return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)].text : QString();
}

int ChannelListModel::cachedHeight(int index) const {
    return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)].height : kUnmeasured;
}

int ChannelListModel::measuredWidth(int index) const {
    return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)].width : 0;
}

void ChannelListModel::setHeight(int index, int height, int width) {
    if (index < 0 || index >= int(m_rows.size()))
        return;
    m_rows[size_t(index)].height = height;
    m_rows[size_t(index)].width = width;
}
