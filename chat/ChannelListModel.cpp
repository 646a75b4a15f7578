#include "chat/ChannelListModel.h"

#include <QStringView>
#include <algorithm>
#include <iterator>

namespace {

// A batch of rows is merged this long after its first row arrived, so a long
// listing is merged (and laid out) a few times per second, not once per row.
constexpr int kMergeDelayMs = 40;

QStringView channelName(const QString& row) {
    const qsizetype blank = row.indexOf(u' ');
    return blank < 0 ? QStringView(row) : QStringView(row).left(blank);
}

} // namespace

ChannelListModel::ChannelListModel(QObject* parent) : QAbstractListModel(parent) {
    m_merge.setSingleShot(true);
    m_merge.setInterval(kMergeDelayMs);
    connect(&m_merge, &QTimer::timeout, this, &ChannelListModel::flush);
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
    const int byName = channelName(a).compare(channelName(b), Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    return a < b;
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
    m_pending.push_back(row);
    if (!m_merge.isActive())
        m_merge.start();
}

void ChannelListModel::flush() {
    m_merge.stop();
    if (m_pending.empty())
        return;
    std::stable_sort(m_pending.begin(), m_pending.end(), &ChannelListModel::lessThan);

    beginResetModel();
    std::vector<Row> merged;
    merged.reserve(m_rows.size() + m_pending.size());
    auto old = m_rows.begin();
    for (QString& text : m_pending) {
        // Rows already listed stay before an equal new row, as a sorted list
        // box inserts after its equals.
        while (old != m_rows.end() && !lessThan(text, old->text))
            merged.push_back(std::move(*old++));
        merged.push_back(Row{std::move(text), kUnmeasured, 0});
    }
    std::move(old, m_rows.end(), std::back_inserter(merged));
    m_pending.clear();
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
