#include "chat/NickList.h"

#include "platform/QtText.h"

#include <QListWidget>
#include <algorithm>

NickList* NickList::of(QListWidget* box) {
    if (!box)
        return nullptr;
    if (auto* list = box->findChild<NickList*>(QString(), Qt::FindDirectChildrenOnly))
        return list;
    return new NickList(box);
}

NickList::NickList(QListWidget* box) : QObject(box), m_box(box) {
    // The order is ours; the widget's own sort would re-order case-sensitively.
    m_box->setSortingEnabled(false);
    // Every row has the same height: the view then lays out a long list at once.
    m_box->setUniformItemSizes(true);
    // Rows changed by other code make the mirror stale; it is rebuilt on use.
    QAbstractItemModel* model = m_box->model();
    auto stale = [this] {
        if (!m_editing)
            m_stale = true;
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, stale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::rowsMoved, this, stale);
    connect(model, &QAbstractItemModel::modelReset, this, stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    connect(model, &QAbstractItemModel::dataChanged, this, stale);
}

bool NickList::hasPrefix(const QString& entry) const {
    return !entry.isEmpty() && m_prefixes.contains(entry.front());
}

QString NickList::sortKey(const QString& entry) const {
    const bool prefixed = hasPrefix(entry);
    // Each prefix's group in the server's order, then the members without one.
    const qsizetype rank = prefixed ? m_prefixes.indexOf(entry.front()) : m_prefixes.size();
    QString key = QChar(char16_t(u'0' + rank)) + brevlan::upperCase(entry.mid(prefixed ? 1 : 0));
    // Alphabetical Cyrillic: Ё sorts between Е and Ж.
    for (QChar& c : key) {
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
    const QStringList rows = entries();
    m_prefixes = prefixes;
    replaceAll(rows);
}

void NickList::syncMirror() const {
    if (!m_stale && qsizetype(m_keys.size()) == m_box->count())
        return;
    m_stale = false;
    m_keys.clear();
    m_keys.reserve(size_t(m_box->count()));
    for (int i = 0; i < m_box->count(); ++i)
        m_keys.push_back(sortKey(m_box->item(i)->text()));
}

qsizetype NickList::lowerBound(const QString& key) const {
    return std::lower_bound(m_keys.begin(), m_keys.end(), key) - m_keys.begin();
}

int NickList::count() const {
    return m_box->count();
}

bool NickList::contains(const QString& entry) const {
    syncMirror();
    const QString key = sortKey(entry);
    const qsizetype row = lowerBound(key);
    return row < qsizetype(m_keys.size()) && m_keys[size_t(row)] == key;
}

bool NickList::add(const QString& entry) {
    if (entry.isEmpty() || (hasPrefix(entry) && entry.size() == 1))
        return false;
    syncMirror();
    const QString key = sortKey(entry);
    const qsizetype row = lowerBound(key);
    if (row < qsizetype(m_keys.size()) && m_keys[size_t(row)] == key)
        return false;
    m_keys.insert(m_keys.begin() + row, key);
    const Editing editing(*this);
    m_box->insertItem(int(row), entry);
    return true;
}

bool NickList::remove(const QString& entry) {
    syncMirror();
    const QString key = sortKey(entry);
    const qsizetype row = lowerBound(key);
    if (row >= qsizetype(m_keys.size()) || m_keys[size_t(row)] != key)
        return false;
    m_keys.erase(m_keys.begin() + row);
    const Editing editing(*this);
    delete m_box->takeItem(int(row));
    return true;
}

void NickList::replaceAll(const QStringList& entries) {
    struct Row {
        QString key;
        const QString* text;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(entries.size()));
    for (const QString& e : entries)
        if (!e.isEmpty() && !(hasPrefix(e) && e.size() == 1))
            rows.push_back({sortKey(e), &e});
    // Stable, so of two entries equal ignoring case the first one stays.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.key < b.key; });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const Row& a, const Row& b) { return a.key == b.key; }),
               rows.end());

    QStringList texts;
    texts.reserve(qsizetype(rows.size()));
    m_keys.clear();
    m_keys.reserve(rows.size());
    for (Row& r : rows) {
        texts.append(*r.text);
        m_keys.push_back(std::move(r.key));
    }
    const Editing editing(*this);
    m_stale = false;
    m_box->setUpdatesEnabled(false);
    m_box->clear();
    m_box->addItems(texts);
    m_box->setUpdatesEnabled(true);
}

void NickList::clear() {
    m_keys.clear();
    const Editing editing(*this);
    m_stale = false;
    m_box->clear();
}

QStringList NickList::entries() const {
    QStringList out;
    out.reserve(m_box->count());
    for (int i = 0; i < m_box->count(); ++i)
        out.append(m_box->item(i)->text());
    return out;
}

// --- The channel's members -------------------------------------------------

QString NickList::entryOf(const QString& nick, int flags, const brevlan::ServerFeatures& features) {
    for (std::size_t i = 0; i < features.memberModes.size(); ++i)
        if (flags & memberFlagOf(features.memberModes[i]))
            return QChar::fromLatin1(features.memberPrefixes[i]) + nick;
    return nick;
}

QString NickList::nickOf(const QString& entry) const {
    return hasPrefix(entry) ? entry.mid(1) : entry;
}

qsizetype NickList::rowOfNick(const QString& nick) const {
    if (nick.isEmpty())
        return -1;
    syncMirror();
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
    return row < 0 ? QString() : m_box->item(int(row))->text();
}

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
    m_keys.erase(m_keys.begin() + row);
    const Editing editing(*this);
    delete m_box->takeItem(int(row));
    return true;
}

void NickList::showChannel(const IrcChannel& channel, const brevlan::ServerFeatures& features) {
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
    setPrefixes(QString::fromLatin1(features.memberPrefixes));
    const QString nick = brevlan::fromUtf8(user->nick);
    switch (type) {
    case ChannelUpdateType::Join:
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
        removeMember(nick);
        showMember(newNick, entryOf(newNick, channel.members.flagsAt(info), features));
        break;
    }
    case ChannelUpdateType::User:
        showMember(nick, entryOf(nick, info, features));
        break;
    case ChannelUpdateType::Mode:
    case ChannelUpdateType::Topic:
    case ChannelUpdateType::Names:
        break;
    }
}
