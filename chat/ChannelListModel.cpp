#include "chat/ChannelListModel.h"

#include "platform/QtText.h"
#include "view/Formatting.h"

#include <QElapsedTimer>
#include <QStringView>
#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

namespace {

// A batch of rows is merged this long after its first row arrived, so a long
// listing is merged (and laid out) a few times per second, not once per row.
constexpr int kMergeDelayMs = 40;
// Rows merged in one pass of the event loop at most; more wait for the next
// pass, so the window paints between merges of a listing that came at once.
constexpr size_t kMergeRowsPerPass = 4000;
// Time one idle pass may spend making search texts ahead of a search.
constexpr qint64 kPrepareSliceNs = 4'000'000;
// The search texts kept, in characters at most (row offsets are ints).
constexpr qsizetype kMaxKeyChars = 1'000'000'000;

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

// Index of the first character after the blanks from i.
qsizetype skipBlanks(const QString& row, qsizetype i) {
    while (i < row.size() && row[i] == u' ')
        ++i;
    return i;
}

// Where the user count starts: after the name and the blanks that follow it.
qsizetype usersStart(const QString& row, int nameLength) {
    return skipBlanks(row, nameLength);
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int usersAt(const QString& row, qsizetype i) {
    // Counts beyond what a network has are held at a bound, not overflowed.
    constexpr int kMaxUsers = 100'000'000;
    int users = 0;
    for (; i < row.size() && isAsciiDigit(row[i]); ++i)
        users = std::min(kMaxUsers, users * 10 + (row[i].unicode() - u'0'));
    return users;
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
    m_prepare.setInterval(0);
    connect(&m_prepare, &QTimer::timeout, this, &ChannelListModel::prepareSlice);
}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    const Row* r = index.isValid() ? shownRow(index.row()) : nullptr;
    if (r && role == Qt::DisplayRole)
        return r->text;
    return {};
}

const ChannelListModel::Row* ChannelListModel::shownRow(int index) const {
    return index >= 0 && index < int(m_shown.size()) ? &m_rows[size_t(m_shown[size_t(index)])]
                                                     : nullptr;
}

ChannelListModel::Row* ChannelListModel::shownRow(int index) {
    return const_cast<Row*>(std::as_const(*this).shownRow(index));
}

bool ChannelListModel::lessThan(const QString& a, const QString& b) {
    return lessByName(a, nameLengthOf(a), b, nameLengthOf(b));
}

int ChannelListModel::usersOf(const QString& row) {
    return usersAt(row, usersStart(row, nameLengthOf(row)));
}

QString ChannelListModel::searchKeyOf(const QString& row) {
    QString key;
    appendSearchKey(row, key);
    return key;
}

void ChannelListModel::appendSearchKey(const QString& row, QString& keys) {
    const int nameLength = nameLengthOf(row);
    qsizetype topic = usersStart(row, nameLength);
    while (topic < row.size() && isAsciiDigit(row[topic]))
        ++topic;
    topic = skipBlanks(row, topic);
    if (topic < row.size() && row[topic] == u':')
        ++topic;
    const qsizetype at = keys.size();
    keys.append(QStringView(row).left(nameLength));
    keys.append(u'\n');
    keys.append(QStringView(row).sliced(topic));
    const auto isCode = [](QChar c) {
        return c == IrcBoldCode || c == IrcColorCode || c == IrcPlainCode || c == IrcReverseCode ||
               c == IrcUnderlineCode;
    };
    if (std::any_of(row.cbegin(), row.cend(), isCode)) {
        QString plain = keys.sliced(at);
        scanFormatting(plain, ColorRule::ChannelList);
        keys.truncate(at);
        keys.append(plain);
    }
    brevlan::upperCaseInPlace(keys.data() + at, keys.size() - at);
}

ChannelListModel::Row ChannelListModel::makeRow(const QString& text) {
    const int nameLength = nameLengthOf(text);
    Row row;
    row.text = text;
    row.nameLength = nameLength;
    row.users = usersAt(text, usersStart(text, nameLength));
    return row;
}

bool ChannelListModel::rowLess(const Row& a, const Row& b) {
    return lessByName(a.text, a.nameLength, b.text, b.nameLength);
}

void ChannelListModel::clear() {
    m_merge.stop();
    m_prepare.stop();
    m_prepareWanted = false;
    m_pending.clear();
    m_pending.shrink_to_fit();
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_shown.clear();
    m_shown.shrink_to_fit();
    m_keys.clear();
    m_keys.squeeze();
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
    rebuildShown();
    endResetModel();
    if (m_prepareWanted)
        m_prepare.start();
    emit rowsMerged();
}

void ChannelListModel::setQuery(const ChannelListQuery& query) {
    if (query == m_query)
        return;
    const bool narrower = query.narrows(m_query);
    // The view remembers its place under the old query.
    beginResetModel();
    m_query = query;
    if (narrower) {
        const std::vector<int> wider = std::move(m_shown);
        pickShown(wider);
    } else {
        rebuildShown();
    }
    endResetModel();
}

void ChannelListModel::rebuildShown() {
    std::vector<int> order(m_rows.size());
    using Order = ChannelListQuery::Order;
    const Order by = m_query.order;
    if (by == Order::NameDescending)
        std::iota(order.rbegin(), order.rend(), 0);
    else
        std::iota(order.begin(), order.end(), 0);
    // Equal counts stay in name order.
    if (by == Order::UsersAscending)
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return m_rows[a].users < m_rows[b].users; });
    else if (by == Order::UsersDescending)
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return m_rows[a].users > m_rows[b].users; });
    if (!m_query.filters()) {
        m_shown = std::move(order);
        return;
    }
    pickShown(order);
}

void ChannelListModel::prepareSearch() {
    m_prepareWanted = true;
    if (!searchPrepared())
        m_prepare.start();
}

bool ChannelListModel::searchPrepared() const {
    return m_pending.empty() &&
           std::all_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.keyStart >= 0; });
}

void ChannelListModel::reserveKeys() {
    if (!m_keys.isEmpty())
        return;
    qsizetype size = 0;
    for (const Row& r : m_rows)
        size += r.text.size() + 1;
    m_keys.reserve(size);
}

bool ChannelListModel::keepKey(Row& r) {
    if (r.keyStart >= 0)
        return true;
    if (m_keys.size() >= kMaxKeyChars)
        return false;
    r.keyStart = int(m_keys.size());
    appendSearchKey(r.text, m_keys);
    r.keyLength = int(m_keys.size() - r.keyStart);
    return true;
}

void ChannelListModel::prepareSlice() {
    QElapsedTimer clock;
    clock.start();
    reserveKeys();
    size_t i = 0;
    for (; i < m_rows.size(); ++i) {
        if (!keepKey(m_rows[i])) {
            i = m_rows.size(); // the bound is reached: the rest are made when searched
            break;
        }
        if ((i & 255) == 0 && clock.nsecsElapsed() > kPrepareSliceNs)
            return; // rows made so far keep theirs; the next pass skips them
    }
    // Rows still pending get theirs after their merge.
    m_prepare.stop();
}

void ChannelListModel::pickShown(const std::vector<int>& from) {
    const QString needle = brevlan::upperCase(m_query.text);
    if (!needle.isEmpty())
        reserveKeys();
    std::vector<int> shown;
    shown.reserve(from.size());
    for (const int i : from) {
        Row& r = m_rows[size_t(i)];
        if (!m_query.acceptsUsers(r.users))
            continue;
        if (!needle.isEmpty()) {
            // Past the buffer's bound (a listing no network sends) a row's
            // search text is made each time instead.
            const QString unkept = keepKey(r) ? QString() : searchKeyOf(r.text);
            const QStringView key = r.keyStart < 0
                                        ? QStringView(unkept)
                                        : QStringView(m_keys).sliced(r.keyStart, r.keyLength);
            if (!key.contains(needle))
                continue;
        }
        shown.push_back(i);
    }
    shown.shrink_to_fit();
    m_shown = std::move(shown);
}

QString ChannelListModel::row(int index) const {
    const Row* r = shownRow(index);
    return r ? r->text : QString();
}

int ChannelListModel::indexOf(const QString& text) const {
    const int nameLength = nameLengthOf(text);
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), text,
                               [nameLength](const Row& r, const QString& t) {
                                   return lessByName(r.text, r.nameLength, t, nameLength);
                               });
    for (; it != m_rows.end() && it->text == text; ++it) {
        const int stored = int(it - m_rows.begin());
        const auto shown = std::find(m_shown.begin(), m_shown.end(), stored);
        if (shown != m_shown.end())
            return int(shown - m_shown.begin());
    }
    return -1;
}

int ChannelListModel::cachedHeight(int index) const {
    const Row* r = shownRow(index);
    return r ? r->height : kUnmeasured;
}

int ChannelListModel::measuredWidth(int index) const {
    const Row* r = shownRow(index);
    return r ? r->width : 0;
}

void ChannelListModel::setHeight(int index, int height, int width) {
    Row* r = shownRow(index);
    if (!r)
        return;
    r->height = height;
    r->width = width;
}
