/*
 * Keeps a channel's member entries, each a nick with an optional status prefix, as a sorted Qt
 * list model. Two parallel vectors hold the state, the shown entries and their sort keys, and a
 * row must mean the same member in both. Lookups build a key and binary-search for it, so they
 * ignore case. Keys depend on the server's prefix string, so new prefixes mean rebuilding the
 * rows. showChannel loads the list from the engine's record, and channelUpdated then applies
 * single changes to it.
 */
#include "chat/NickList.h"

#include "chat/NickListView.h"
#include "platform/QtText.h"

#include <algorithm>

NickList* NickList::of(const NickListView* box) {
    return box ? box->nicks() : nullptr;
}

NickList::NickList(QObject* parent) : QAbstractListModel(parent) {}

int NickList::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invalid root index has rows.
    return parent.isValid() ? 0 : count();
}

QVariant NickList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole)
        return {};
    return m_entries[size_t(index.row())];
}

QString NickList::entryAt(int row) const {
    return row >= 0 && row < count() ? m_entries[size_t(row)] : QString();
}

bool NickList::hasPrefix(const QString& entry) const {
    return !entry.isEmpty() && m_prefixes.contains(entry.front());
}

// The key is a rank character followed by the upper-cased nick. With prefixes "@+", "@Bob" gives
// "0BOB", "+al" gives "1AL" and "carl" gives "2CARL", so status groups come before plain members.
QString NickList::sortKey(const QString& entry) const {
    const bool prefixed = hasPrefix(entry);
    // Each prefix's group in the server's order, then the members without one.
    const qsizetype rank = prefixed ? m_prefixes.indexOf(entry.front()) : m_prefixes.size();
    QString key = QChar(char16_t(u'0' + rank)) + brevlan::upperCase(entry.mid(prefixed ? 1 : 0));
    // Alphabetical Cyrillic: Ё sorts between Е and Ж.
    for (QChar& c : key) {
        // Ё (0x0401) lies before А in Unicode, so it takes the code of Ж (0x0416), and Ж to Я each
        // move up one to keep their order.
        const char16_t u = c.unicode();
        if (u == 0x0401)
            c = QChar(char16_t(0x0416));
        else if (u >= 0x0416 && u <= 0x042F)
            c = QChar(char16_t(u + 1));
    }
    return key;
}

void NickList::setPrefixes(const QString& prefixes) {
    if (prefixes == m_prefixes)
        return;
    // The entries are copied first because replaceAll refills the vectors, and it must compute the
    // keys with the new prefixes already set.
    const QStringList rows = entries();
    m_prefixes = prefixes;
    replaceAll(rows);
}

// Gives the first row whose key is not less than the given one, or the row count when there is
// none, so callers check the bound before they compare.
qsizetype NickList::lowerBound(const QString& key) const {
    return std::lower_bound(m_keys.begin(), m_keys.end(), key) - m_keys.begin();
}

bool NickList::contains(const QString& entry) const {
    const QString key = sortKey(entry);
    const qsizetype row = lowerBound(key);
    return row < qsizetype(m_keys.size()) && m_keys[size_t(row)] == key;
}

bool NickList::add(const QString& entry) {
    // A prefix with no nick after it is refused, as is an empty entry.
    if (entry.isEmpty() || (hasPrefix(entry) && entry.size() == 1))
        return false;
    const QString key = sortKey(entry);
    const qsizetype row = lowerBound(key);
    // Equal keys mean the same prefix and nick ignoring case; "@bob" and "bob" have different keys
    // and would both be accepted here.
    if (row < qsizetype(m_keys.size()) && m_keys[size_t(row)] == key)
        return false;
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_keys.insert(m_keys.begin() + row, key);
    m_entries.insert(m_entries.begin() + row, entry);
    endInsertRows();
    return true;
}

bool NickList::remove(const QString& entry) {
    const QString key = sortKey(entry);
    const qsizetype row = lowerBound(key);
    if (row >= qsizetype(m_keys.size()) || m_keys[size_t(row)] != key)
        return false;
    eraseRow(row);
    return true;
}

// The row must exist; both vectors lose it between the begin and end calls, so views never see
// them out of step.
void NickList::eraseRow(qsizetype row) {
    beginRemoveRows(QModelIndex(), int(row), int(row));
    m_keys.erase(m_keys.begin() + row);
    m_entries.erase(m_entries.begin() + row);
    endRemoveRows();
}

void NickList::replaceAll(const QStringList& entries) {
    struct Row {
        QString key;
        const QString* text;
    };
    // Each row points at the caller's string, so the list passed in must not be this model's own
    // storage.
    std::vector<Row> rows;
    rows.reserve(size_t(entries.size()));
    for (const QString& e : entries)
        if (!e.isEmpty() && !(hasPrefix(e) && e.size() == 1))
            rows.push_back({sortKey(e), &e});
    // Stable, so of two entries equal ignoring case the first one stays.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.key < b.key; });
    // std::unique drops only neighbouring duplicates, which the sort has just brought together.
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const Row& a, const Row& b) { return a.key == b.key; }),
               rows.end());

    beginResetModel();
    m_keys.clear();
    m_entries.clear();
    m_keys.reserve(rows.size());
    m_entries.reserve(rows.size());
    for (Row& r : rows) {
        m_entries.push_back(*r.text);
        m_keys.push_back(std::move(r.key));
    }
    endResetModel();
}

void NickList::clear() {
    beginResetModel();
    m_keys.clear();
    m_entries.clear();
    endResetModel();
}

QStringList NickList::entries() const {
    return QStringList(m_entries.begin(), m_entries.end());
}

// --- The channel's members -------------------------------------------------

QString NickList::entryOf(const QString& nick, int flags, const brevlan::ServerFeatures& features) {
    // Modes and prefixes pair up by index and the first match wins: with modes "ov" and prefixes
    // "@+", a member holding both flags shows only "@".
    for (std::size_t i = 0; i < features.memberModes.size(); ++i)
        if (flags & memberFlagOf(features.memberModes[i]))
            return QChar::fromLatin1(features.memberPrefixes[i]) + nick;
    return nick;
}

QString NickList::nickOf(const QString& entry) const {
    return hasPrefix(entry) ? entry.mid(1) : entry;
}

// The caller does not know the member's status, so each possible key is tried: with "@+", bob is
// sought as "@bob", "+bob" and finally plain "bob". Returns -1 when none is found.
qsizetype NickList::rowOfNick(const QString& nick) const {
    if (nick.isEmpty())
        return -1;
    for (qsizetype p = 0; p <= m_prefixes.size(); ++p) {
        const QString key = sortKey(p < m_prefixes.size() ? m_prefixes[p] + nick : nick);
        const qsizetype row = lowerBound(key);
        if (row < qsizetype(m_keys.size()) && m_keys[size_t(row)] == key)
            return row;
    }
    return -1;
}

QString NickList::entryOfNick(const QString& nick) const {
    const qsizetype row = rowOfNick(nick);
    return row < 0 ? QString() : m_entries[size_t(row)];
}

// The comparison is exact, so a change of case also replaces the row. The old row goes first: add
// would refuse an entry differing only in case, and a new status would leave the nick listed
// twice.
void NickList::showMember(const QString& nick, const QString& entry) {
    if (entryOfNick(nick) == entry)
        return;
    removeMember(nick);
    add(entry);
}

bool NickList::removeMember(const QString& nick) {
    const qsizetype row = rowOfNick(nick);
    if (row < 0)
        return false;
    eraseRow(row);
    return true;
}

void NickList::showChannel(const IrcChannel& channel, const brevlan::ServerFeatures& features) {
    // Set directly rather than through setPrefixes, since replaceAll below computes every key
    // afresh; it must come before that call.
    m_prefixes = QString::fromLatin1(features.memberPrefixes);
    const IrcMemberList& members = channel.members;
    QStringList rows;
    rows.reserve(members.count());
    for (int i = 0; i < members.count(); ++i)
        rows.append(entryOf(brevlan::fromUtf8(members.at(i)), members.flagsAt(i), features));
    replaceAll(rows);
}

void NickList::channelUpdated(const IrcChannel& channel, ChannelUpdateType type,
                              const IrcUser* user, int info,
                              const brevlan::ServerFeatures& features) {
    if (!user)
        return;
    // Done before any lookup, so that stored keys and searched keys use the same prefixes.
    setPrefixes(QString::fromLatin1(features.memberPrefixes));
    const QString nick = brevlan::fromUtf8(user->nick);
    switch (type) {
    case ChannelUpdateType::Join:
        // A joining member starts with no flags, hence no prefix.
        showMember(nick, entryOf(nick, 0, features));
        break;
    case ChannelUpdateType::Part:
    case ChannelUpdateType::Kick:
    case ChannelUpdateType::Quit:
        removeMember(nick);
        break;
    case ChannelUpdateType::Nick: {
        // The record still has the old nick; the list entry has the new one.
        const QString newNick = brevlan::fromUtf8(channel.members.at(info));
        // The rename removes the old nick's row and adds one under the new nick; info is the
        // member's index here, and the flags read from it preserve the status prefix.
        removeMember(nick);
        showMember(newNick, entryOf(newNick, channel.members.flagsAt(info), features));
        break;
    }
    case ChannelUpdateType::User:
        // Here info carries the member's flags, not an index.
        showMember(nick, entryOf(nick, info, features));
        break;
    case ChannelUpdateType::Mode:
    case ChannelUpdateType::Topic:
    case ChannelUpdateType::Names:
        break;
    }
}
