/*
 * Holds the known users and the joined channels with their member lists, and reports channel
 * changes through a callback. User records live in pooled chunks and are found by hash, the oldest
 * match winning; members are slots over a shared text arena, with a counting tree that turns slots
 * into indexes. In both registries a removed record leaves the list at once but is only parked, so
 * pointers stay usable until collectRemoved() runs. Hashes depend on the case mapping, so changing
 * it rebuilds the indexes. Members are looked up by the nick in the user record, so channels must
 * be told of a rename before that record changes.
 */
#include "engine/IrcRecords.h"

#include "engine/CodePage.h"

#include <algorithm>
#include <limits>

using brevlan::caseHash;
using brevlan::sameName;

// Any other letter gives 0, which setMemberFlag() treats as nothing to do, so a mode letter can be
// passed on without sorting it first.
int memberFlagOf(char mode) {
    switch (mode) {
    case 'q':
        return MemberOwner;
    case 'a':
        return MemberAdmin;
    case 'o':
        return MemberOp;
    case 'h':
        return MemberHalfOp;
    case 'v':
        return MemberVoice;
    default:
        return 0;
    }
}

// --- IrcUserList -----------------------------------------------------------

IrcUserList::IrcUserList() = default;
IrcUserList::~IrcUserList() = default;

// Hands out a free id and adds a chunk when none is left. Growing m_chunks moves the chunk
// pointers, not the records, so IrcUser pointers stay valid.
std::uint32_t IrcUserList::newRecord() {
    if (m_free.empty()) {
        const auto base = std::uint32_t(m_chunks.size() * kChunkSize);
        m_chunks.push_back(std::make_unique<IrcUser[]>(kChunkSize));
        // Ids are pushed from high to low, so pop_back() hands out the lowest one of the new chunk
        // first.
        for (std::uint32_t i = kChunkSize; i-- > 0;)
            m_free.push_back(base + i);
    }
    const std::uint32_t id = m_free.back();
    m_free.pop_back();
    return id;
}

// Several records can match, since rename() does not check whether the nick is taken; the lowest
// m_order decides, whatever order the index yields ids in. sameName() sorts out nicks that merely
// share a hash.
IrcUser* IrcUserList::findNick(std::string_view nick) const {
    IrcUser* best = nullptr;
    m_index.forEach(caseHash(nick, m_mapping), [&](std::uint32_t id) {
        IrcUser* u = record(id);
        if ((!best || u->m_order < best->m_order) && sameName(u->nick, nick, m_mapping))
            best = u;
    });
    return best;
}

// The newest record is answered at once. Otherwise a binary search works because m_items stays
// ascending in m_order: new records get the highest number, and neither erasing nor renaming
// reorders. A record no longer in the list gives -1.
int IrcUserList::position(const IrcUser* user) const {
    if (!m_items.empty() && m_items.back() == user->m_id)
        return int(m_items.size()) - 1;
    auto it = std::lower_bound(
        m_items.begin(), m_items.end(), user->m_order,
        [this](std::uint32_t id, std::uint32_t order) { return record(id)->m_order < order; });
    if (it == m_items.end() || *it != user->m_id)
        return -1;
    return int(it - m_items.begin());
}

int IrcUserList::indexOfNick(std::string_view nick) const {
    const IrcUser* u = findNick(nick);
    return u ? position(u) : -1;
}

IrcUser* IrcUserList::at(int index) const {
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    return record(m_items[std::size_t(index)]);
}

IrcUser* IrcUserList::addRef(const std::string& nick, const std::string& address) {
    if (IrcUser* u = findNick(nick)) {
        // An empty address means it is not known this time and must not wipe the one already
        // stored.
        if (!address.empty() && address != u->address)
            u->address = address;
        ++u->refCount;
        return u;
    }
    // Renumbering comes before the number is taken, so m_nextOrder cannot wrap to 0 and put a new
    // record before the old ones.
    if (m_nextOrder == std::numeric_limits<std::uint32_t>::max())
        renumber();
    const std::uint32_t id = newRecord();
    IrcUser* u = record(id);
    u->nick = nick;
    u->address = address;
    u->refCount = 1;
    u->m_order = m_nextOrder++;
    u->m_hash = caseHash(nick, m_mapping);
    u->m_id = id;
    u->m_listed = true;
    m_items.push_back(id);
    m_index.insert(u->m_hash, id);
    return u;
}

void IrcUserList::release(IrcUser* user) {
    if (!user)
        return;
    // The m_listed test matters after clear(): holders may still drop their references, and a
    // second removal would put the id in m_free twice, so that two users would later share one
    // record.
    if (--user->refCount == 0 && user->m_listed && findNick(user->nick) == user)
        remove(user);
}

void IrcUserList::remove(IrcUser* user) {
    const int at = position(user);
    if (at >= 0)
        m_items.erase(m_items.begin() + at);
    // Uses the stored hash, the one the record was indexed under. The nick and the other fields
    // stay readable until collectRemoved().
    m_index.erase(user->m_hash, user->m_id);
    user->m_listed = false;
    m_removed.push_back(user->m_id);
}

void IrcUserList::rename(IrcUser* user, const std::string& newNick) {
    if (!user)
        return;
    // A removed record has no index entry. Inserting one would let findNick() return a record that
    // is about to be reset.
    if (!user->m_listed) {
        user->nick = newNick;
        return;
    }
    // The old entry must go while m_hash still holds the old value. m_order is untouched, so the
    // record keeps its place in the list.
    m_index.erase(user->m_hash, user->m_id);
    user->nick = newNick;
    user->m_hash = caseHash(newNick, m_mapping);
    m_index.insert(user->m_hash, user->m_id);
}

void IrcUserList::setCaseMapping(brevlan::CaseMapping mapping) {
    if (mapping == m_mapping)
        return;
    // Nicks that differed before may be equal under the new mapping; findNick() then returns the
    // older record and both stay listed.
    m_mapping = mapping;
    m_index.clear();
    for (std::uint32_t id : m_items) {
        IrcUser* u = record(id);
        u->m_hash = caseHash(u->nick, m_mapping);
        m_index.insert(u->m_hash, id);
    }
}

void IrcUserList::clear() {
    for (std::uint32_t id : m_items) {
        record(id)->m_listed = false;
        m_removed.push_back(id);
    }
    m_items.clear();
    m_index.clear();
}

void IrcUserList::collectRemoved() {
    // Ids become reusable only here. Freeing them in remove() would let the next addRef()
    // overwrite a record that a running handler still points to.
    for (std::uint32_t id : m_removed) {
        *record(id) = IrcUser{};
        m_free.push_back(id);
    }
    m_removed.clear();
}

// Orders are only compared, so after four billion records they are
// renumbered in place.
void IrcUserList::renumber() {
    // The list is already in ascending order, so the comparisons come out as before: orders 7, 20
    // and 900 become 1, 2 and 3, and the next new record gets 4.
    std::uint32_t order = 1;
    for (std::uint32_t id : m_items)
        record(id)->m_order = order++;
    m_nextOrder = order;
}

// --- IrcMemberList --------------------------------------------------------

std::uint32_t IrcMemberList::store(std::string_view nick) const {
    // Returns an offset, not a pointer, because appending may move the arena. Text replaced by a
    // rename stays behind as waste until compact().
    const auto offset = std::uint32_t(m_text.size());
    m_text.append(nick);
    return offset;
}

// The lowest slot is the oldest entry. Dead slots need no test, since erase() takes them out of
// the index.
std::uint32_t IrcMemberList::findSlot(std::string_view nick) const {
    std::uint32_t best = kNone;
    m_index.forEach(caseHash(nick, m_mapping), [&](std::uint32_t slot) {
        if (slot < best && sameName(text(m_entries[slot]), nick, m_mapping))
            best = slot;
    });
    return best;
}

// The live entries before slot, from the counting tree.
std::uint32_t IrcMemberList::liveBefore(std::uint32_t slot) const {
    std::uint32_t sum = 0;
    // Each step clears the lowest set bit of k. For slot 6 it adds node 6 (slots 4 and 5), then
    // node 4 (slots 0 to 3), and stops at 0.
    for (std::uint32_t k = slot; k > 0; k &= k - 1)
        sum += m_tree[k - 1];
    return sum;
}

// The slot of the live entry at index (0 <= index < m_live).
std::uint32_t IrcMemberList::slotAt(std::uint32_t index) const {
    // Without dead slots, index and slot are the same number.
    if (m_entries.size() == m_live)
        return index;
    const auto size = std::uint32_t(m_tree.size());
    std::uint32_t step = 1;
    while (step * 2 <= size)
        step *= 2;
    std::uint32_t pos = 0;
    // Searches for the entry of rank index + 1, skipping a block when it holds too few live
    // entries. With four slots and slot 1 dead the nodes are 1, 1, 1, 3. For index 1, rest is 2:
    // node 4 holds 3 and is not skipped, node 2 holds 1 and is, leaving rest 1, and node 3 holds 1
    // and is not. The result is slot 2.
    std::uint32_t rest = index + 1;
    for (; step > 0; step /= 2) {
        if (pos + step <= size && m_tree[pos + step - 1] < rest) {
            pos += step;
            rest -= m_tree[pos - 1];
        }
    }
    return pos;
}

void IrcMemberList::append(std::string_view nick, int flags) {
    // The length is stored in 16 bits, so a longer nick is cut to 65535 bytes.
    nick = nick.substr(0, std::numeric_limits<std::uint16_t>::max());
    const auto slot = std::uint32_t(m_entries.size());
    m_entries.push_back(Entry{store(nick), std::uint16_t(nick.size()), std::uint8_t(flags)});
    // Tree node slot + 1 counts the slots (slot + 1 - lowbit, slot + 1].
    const std::uint32_t k = slot + 1;
    // k & (~k + 1) is the lowest set bit of k. For slot 3, k is 4 and its node spans slots 0 to 3:
    // with one of the first three dead it becomes 1 + 2 - 0 = 3. Only nodes that already exist are
    // read.
    m_tree.push_back(1 + liveBefore(slot) - liveBefore(k - (k & (~k + 1))));
    m_index.insert(caseHash(nick, m_mapping), slot);
    ++m_live;
}

void IrcMemberList::erase(std::uint32_t slot) {
    Entry& e = m_entries[slot];
    // The index entry is found by the hash of the text, so it goes first, while the entry still
    // has its text.
    m_index.erase(caseHash(text(e), m_mapping), slot);
    e.flags |= kDead;
    --m_live;
    // Climbs through the nodes whose span includes the slot. For slot 1 of four these are nodes 2
    // and 4.
    for (std::uint32_t k = slot + 1; k <= m_tree.size(); k += k & (~k + 1))
        --m_tree[k - 1];
    if (m_live == 0) {
        m_entries.clear();
        m_tree.clear();
        m_text.clear();
        m_index.clear();
    } else if (m_entries.size() - m_live > m_live + 64) {
        // Runs once the dead slots outnumber the live ones by more than 64, so with 100 live
        // entries at the 165th dead one. The copying is thus spread over many removals. Slots
        // taken before erase() are invalid afterwards.
        compact();
    }
}

void IrcMemberList::rename(std::uint32_t slot, std::string_view nick) {
    nick = nick.substr(0, std::numeric_limits<std::uint16_t>::max());
    Entry& e = m_entries[slot];
    m_index.erase(caseHash(text(e), m_mapping), slot);
    // The slot stays the same, so the member keeps its index; only the text reference and the hash
    // entry change.
    e.offset = store(nick);
    e.length = std::uint16_t(nick.size());
    m_index.insert(caseHash(nick, m_mapping), slot);
    // Limits the waste left by renames: compacts above 4096 bytes once the arena exceeds 64 bytes
    // per live entry, which is 6400 bytes for 100 members.
    if (m_text.size() > 4096 && m_text.size() > 4 * m_live * 16)
        compact();
}

int IrcMemberList::indexOfSlot(std::uint32_t slot) const {
    if (slot == kNone)
        return -1;
    if (m_entries.size() == m_live)
        return int(slot);
    return int(liveBefore(slot));
}

// Drops dead slots and unused text, and rebuilds the index.
void IrcMemberList::compact() const {
    // Builds new arrays beside the old ones, because the views taken from text() point into m_text
    // until the swap. Live entries keep their order but may get lower slots.
    std::vector<Entry> entries;
    entries.reserve(m_live);
    std::string textArena;
    textArena.reserve(m_live * 12);
    // Clearing the whole index, rather than erasing entry by entry, also works when they were
    // hashed under an earlier mapping; setCaseMapping() relies on that.
    m_index.clear();
    m_index.reserve(m_live);
    for (const Entry& e : m_entries) {
        if (e.flags & kDead)
            continue;
        const std::string_view t = text(e);
        m_index.insert(caseHash(t, m_mapping), std::uint32_t(entries.size()));
        entries.push_back(Entry{std::uint32_t(textArena.size()), e.length, e.flags});
        textArena.append(t);
    }
    m_entries.swap(entries);
    m_text.swap(textArena);
    m_tree.resize(m_entries.size());
    // With no dead slots a node counts its full span, the lowest set bit of k: 1, 2, 1, 4 for four
    // entries.
    for (std::uint32_t k = 1; k <= m_tree.size(); ++k)
        m_tree[k - 1] = k & (~k + 1);
}

// The returned view points into the text arena, so it must not be kept across a change to the
// list.
std::string_view IrcMemberList::at(int index) const {
    if (index < 0 || index >= int(m_live))
        return {};
    return text(m_entries[slotAt(std::uint32_t(index))]);
}

int IrcMemberList::flagsAt(int index) const {
    if (index < 0 || index >= int(m_live))
        return 0;
    return m_entries[slotAt(std::uint32_t(index))].flags & kMemberFlags;
}

void IrcMemberList::setCaseMapping(brevlan::CaseMapping mapping) {
    if (mapping == m_mapping)
        return;
    // Must be set before compact(), which computes the new hashes with it.
    m_mapping = mapping;
    if (!m_entries.empty())
        compact();
}

int IrcMemberList::indexOf(std::string_view nick) const {
    return indexOfSlot(findSlot(nick));
}

// --- IrcChannel ---------------------------------------------------------

IrcChannel::IrcChannel(IrcSession* owner, IrcUserList* users, std::string name)
    : name(std::move(name)), m_owner(owner), m_users(users) {}

void IrcChannel::fire(ChannelUpdateType type, IrcUser* user, int info) {
    if (onChannelUpdate)
        onChannelUpdate(this, type, user, info);
}

// The value is stored before the event, so the handler reads the new topic. Setting the same text
// again fires too.
void IrcChannel::setTopic(const std::string& text) {
    topic = text;
    fire(ChannelUpdateType::Topic, nullptr, 0);
}

void IrcChannel::setModeFlags(ChannelFlags flags) {
    modeFlags = flags;
    fire(ChannelUpdateType::Mode, nullptr, 0);
}

// Flags, limit and key each fire their own Mode event, so changing two of them calls the handler
// twice.
void IrcChannel::setUserLimit(int limit) {
    userLimit = limit;
    fire(ChannelUpdateType::Mode, nullptr, 0);
}

void IrcChannel::setChannelKey(const std::string& key) {
    channelKey = key;
    fire(ChannelUpdateType::Mode, nullptr, 0);
}

void IrcChannel::addMember(std::string_view nick, const std::string& address, int flags) {
    // The duplicate test comes before addRef(), or a repeated name would take a second reference
    // for one entry. Neither memberJoined() nor listedLeft() touches the count, so balancing it is
    // up to the callers.
    if (nick.empty() || members.findSlot(nick) != IrcMemberList::kNone)
        return;
    m_users->addRef(std::string(nick), address);
    members.append(nick, flags & kMemberFlags);
}

void IrcChannel::memberJoined(IrcUser* user) {
    if (!user || members.findSlot(user->nick) != IrcMemberList::kNone)
        return;
    members.append(user->nick, 0);
    // The new entry was appended, so its index is the last one.
    if (onChannelUpdate)
        fire(ChannelUpdateType::Join, user, members.count() - 1);
}

void IrcChannel::listedLeft(IrcUser* user, ChannelUpdateType type) {
    if (!user)
        return;
    std::uint32_t slot = members.findSlot(user->nick);
    if (slot == IrcMemberList::kNone)
        return;
    if (onChannelUpdate) {
        // Fires while the member is still listed, so the handler can read the nick and flags at
        // the index it is given.
        fire(type, user, members.indexOfSlot(slot));
        // The handler may have changed the list: find the entry again.
        slot = members.findSlot(user->nick);
        if (slot == IrcMemberList::kNone)
            return;
    }
    members.erase(slot);
}

void IrcChannel::memberParted(IrcUser* user) {
    listedLeft(user, ChannelUpdateType::Part);
}
void IrcChannel::memberKicked(IrcUser* user) {
    listedLeft(user, ChannelUpdateType::Kick);
}
void IrcChannel::memberQuit(IrcUser* user) {
    listedLeft(user, ChannelUpdateType::Quit);
}

void IrcChannel::memberRenamed(IrcUser* user, const std::string& newNick) {
    if (!user)
        return;
    // The look-up needs the old nick, so user->nick must not have been changed yet.
    const std::uint32_t slot = members.findSlot(user->nick);
    if (slot == IrcMemberList::kNone)
        return;
    // Renaming keeps the entry's place; the new nick may match an earlier
    // entry ignoring case, so the index is taken before.
    const int index = members.indexOfSlot(slot);
    members.rename(slot, newNick);
    if (onChannelUpdate)
        fire(ChannelUpdateType::Nick, user, index);
}

void IrcChannel::setMemberFlag(IrcUser* user, int flag, bool on) {
    // A flag of 0 ends here without an event.
    if (!user || !(flag & kMemberFlags))
        return;
    const std::uint32_t slot = members.findSlot(user->nick);
    if (slot == IrcMemberList::kNone)
        return;
    auto& flags = members.m_entries[slot].flags;
    flags = std::uint8_t(on ? (flags | flag) : (flags & ~flag));
    // Fires even when the flag already had this value. The argument is computed before the handler
    // runs, so changes the handler makes to the list do not affect it.
    fire(ChannelUpdateType::User, user, flags & kMemberFlags);
}

// --- IrcChannelList --------------------------------------------------------

IrcChannelList::IrcChannelList(IrcSession* owner, IrcUserList* users)
    : m_owner(owner), m_users(users) {}
IrcChannelList::~IrcChannelList() = default;

// A linear walk with no index behind it, so a new case mapping needs no rebuilding for the channel
// names themselves.
int IrcChannelList::indexOfChannel(std::string_view name) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (sameName(m_items[i]->name, name, m_mapping))
            return int(i);
    return -1;
}

IrcChannel* IrcChannelList::findChannel(std::string_view name) const {
    const int i = indexOfChannel(name);
    return i < 0 ? nullptr : m_items[std::size_t(i)].get();
}

IrcChannel* IrcChannelList::at(int index) const {
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    return m_items[std::size_t(index)].get();
}

void IrcChannelList::remove(int index) {
    // The pointer is moved out before the erase; erasing first would destroy the channel while a
    // handler may still be using it.
    m_removed.push_back(std::move(m_items[std::size_t(index)]));
    m_items.erase(m_items.begin() + index);
}

IrcChannel* IrcChannelList::addChannel(const std::string& name,
                                       const ChannelUpdateHandler& onUpdate) {
    // Joining again therefore starts with an empty member list; pointers to the old record stay
    // usable until collectRemoved().
    const int old = indexOfChannel(name);
    if (old >= 0)
        remove(old);
    m_items.push_back(std::make_unique<IrcChannel>(m_owner, m_users, name));
    m_items.back()->onChannelUpdate = onUpdate;
    m_items.back()->members.setCaseMapping(m_mapping);
    return m_items.back().get();
}

void IrcChannelList::setCaseMapping(brevlan::CaseMapping mapping) {
    // Kept for channels added later as well: addChannel() passes it on while their member list is
    // still empty.
    m_mapping = mapping;
    for (auto& c : m_items)
        c->members.setCaseMapping(mapping);
}

void IrcChannelList::removeChannel(std::string_view name) {
    const int i = indexOfChannel(name);
    if (i >= 0)
        remove(i);
}

// Both walk a copy of the list, so a handler that changes the registry
// cannot invalidate the walk (removed records stay alive until collected).
void IrcChannelList::renameInAll(IrcUser* user, const std::string& newNick) {
    // A channel that a handler removes during the walk still gets its turn; one it adds is not
    // visited.
    std::vector<IrcChannel*> all;
    all.reserve(m_items.size());
    for (auto& c : m_items)
        all.push_back(c.get());
    for (IrcChannel* c : all)
        c->memberRenamed(user, newNick);
}

void IrcChannelList::quitFromAll(IrcUser* user) {
    std::vector<IrcChannel*> all;
    all.reserve(m_items.size());
    for (auto& c : m_items)
        all.push_back(c.get());
    for (IrcChannel* c : all)
        c->memberQuit(user);
}

void IrcChannelList::sortChannels() {
    if (!sortCompare || m_items.size() < 2)
        return;
    // Quick sort with the middle record as pivot.
    auto sort = [this](auto& self, int lo, int hi) -> void {
        while (lo < hi) {
            int i = lo, j = hi;
            // The pivot is held by address, since the swaps below may move it to another index.
            // sortCompare must not add or remove channels, because the bounds were fixed at the
            // start. Channels that compare equal may change places.
            IrcChannel* pivot = m_items[std::size_t((lo + hi) / 2)].get();
            while (i <= j) {
                // The bounds keep an inconsistent comparison inside the list.
                while (i < hi && sortCompare(*this, m_items[std::size_t(i)].get(), pivot) < 0)
                    ++i;
                while (j > lo && sortCompare(*this, m_items[std::size_t(j)].get(), pivot) > 0)
                    --j;
                if (i <= j) {
                    std::swap(m_items[std::size_t(i)], m_items[std::size_t(j)]);
                    ++i;
                    --j;
                }
            }
            // Recurses into the smaller part and loops on the larger, which keeps the recursion
            // depth logarithmic. With lo 0, j 2, i 3 and hi 9 it recurses into 0 to 2 and goes on
            // with 3 to 9.
            if (j - lo < hi - i) {
                self(self, lo, j);
                lo = i;
            } else {
                self(self, i, hi);
                hi = j;
            }
        }
    };
    sort(sort, 0, int(m_items.size()) - 1);
}

void IrcChannelList::clear() {
    for (auto& c : m_items)
        m_removed.push_back(std::move(c));
    m_items.clear();
}

void IrcChannelList::collectRemoved() {
    // Destroys the parked channels along with their handlers, so it must not run from inside an
    // onChannelUpdate call: the function being executed could be destroyed with its channel.
    m_removed.clear();
}
