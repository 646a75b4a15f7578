// The engine's registries: the users seen since connecting and the channels
// we are in, each channel with its name list.
//
// Look-ups ignore letter case as the server's case mapping says (the
// program's own upper-casing until it announces one) and return the first match
// in insertion order; they are hashed, so a 10,000-nick channel costs the same
// per line as a small one. Records passed to events are valid only during the
// event: a record removed while a line is being handled is freed after that
// line, never under a running handler.
#pragma once

#include "engine/CaseIndex.h"
#include "engine/RareText.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IrcSession;
class IrcChannel;

namespace brevlan {

// A set of up to eight enumerators, stored as one byte (bit n = enumerator n).
template <class E> class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> items) {
        for (E e : items)
            include(e);
    }
    constexpr bool contains(E e) const { return (m_bits >> unsigned(e)) & 1u; }
    constexpr void include(E e) { m_bits = std::uint8_t(m_bits | (1u << unsigned(e))); }
    constexpr void exclude(E e) { m_bits = std::uint8_t(m_bits & ~(1u << unsigned(e))); }
    constexpr void set(E e, bool on) { on ? include(e) : exclude(e); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr std::uint8_t bits() const { return m_bits; }
    friend constexpr bool operator==(EnumSet a, EnumSet b) { return a.m_bits == b.m_bits; }

private:
    std::uint8_t m_bits = 0;
};

} // namespace brevlan

// Channel modes as far as they are tracked (bit n = enumerator n).
enum class ChannelFlag {
    Private,     // p
    Secret,      // s
    InviteOnly,  // i
    TopicLocked, // t
    NoOutside,   // n
    Moderated,   // m
    Limited,     // l
    Keyed        // k
};
using ChannelFlags = brevlan::EnumSet<ChannelFlag>;

// Status flags of a name-list entry, one per member status mode: owner (q),
// admin (a), operator (o), half-operator (h) and voice (v).
enum : int { MemberOp = 1, MemberVoice = 2, MemberHalfOp = 4, MemberAdmin = 8, MemberOwner = 16 };
constexpr int kMemberFlags = MemberOp | MemberVoice | MemberHalfOp | MemberAdmin | MemberOwner;

// The flag of a member status mode letter, or 0 for a letter without one.
int memberFlagOf(char mode);

enum class LeaveKind { None, Parted, Kicked };

enum class ChannelUpdateType { Mode, Topic, User, Names, Nick, Join, Part, Kick, Quit };

class IrcUser;

// A channel record's change notification: sender is the channel; info is an
// index in the name list (join, part, kick, quit, nick), the new flags (user)
// or 0 (mode, topic, names).
using ChannelUpdateHandler =
    std::function<void(IrcChannel* sender, ChannelUpdateType type, IrcUser* user, int info)>;

// One user known to the engine.
class IrcUser {
public:
    // The nick, the look-up key. Read it; the engine renames through
    // IrcUserList::Rename so the look-up follows.
    std::string nick;
    // user@host as last seen in a prefix; empty for a user known only from a
    // names list or a KICK.
    std::string address;
    // Text of the last PART, QUIT or KICK this user was subject or author of;
    // the server record also keeps the last away text (301) here.
    brevlan::RareText lastReason;
    // The services account the user is logged in to, as the server reports it
    // (account-notify, extended-join); empty when none or not known.
    brevlan::RareText account;
    // The real name (extended-join, setname); empty when not known.
    brevlan::RareText realName;
    // Away and its text as the server reports changes (away-notify).
    bool away = false;
    brevlan::RareText awayMessage;
    // For the application's own use; never touched by the engine.
    void* data = nullptr;
    // References held; the record is freed when it drops to 0.
    int refCount = 0;

private:
    friend class IrcUserList;
    std::uint32_t m_order = 0;   // insertion order, for first-match look-ups
    std::uint32_t m_hash = 0;    // hash of the key it is indexed under
    std::uint32_t m_id : 31 = 0; // slot in the registry's record pool
    bool m_listed : 1 = false;   // still in the registry
};

// The user registry: every line's sender gets a record here.
class IrcUserList {
public:
    IrcUserList();
    ~IrcUserList();
    IrcUserList(const IrcUserList&) = delete;
    IrcUserList& operator=(const IrcUserList&) = delete;

    // Finds the record by nick (ignoring case); refreshes its address when
    // address is non-empty and differs; adds one reference. A new nick gets a
    // new record at the end with refCount 1.
    IrcUser* addRef(const std::string& nick, const std::string& address);
    // Drops one reference; at 0 the record leaves the registry, provided the
    // look-up by its nick finds this very record. Absent is ignored.
    void release(IrcUser* user);
    // Index of the first record whose nick equals nick ignoring case, or -1.
    int indexOfNick(std::string_view nick) const;
    IrcUser* findNick(std::string_view nick) const;
    int count() const { return int(m_items.size()); }
    IrcUser* at(int index) const;
    // Changes a record's nick (our NICK handling).
    void rename(IrcUser* user, const std::string& newNick);
    // How nicks compare from now on (the records are indexed anew).
    void setCaseMapping(brevlan::CaseMapping mapping);
    brevlan::CaseMapping caseMapping() const { return m_mapping; }
    // Removes every record.
    void clear();

    // Frees records removed since the last call (the engine calls it when no
    // handler can still hold one).
    void collectRemoved();

private:
    IrcUser* record(std::uint32_t id) const {
        return &m_chunks[id >> kChunkShift][id & (kChunkSize - 1)];
    }
    std::uint32_t newRecord();
    void remove(IrcUser* user);
    int position(const IrcUser* user) const;
    void renumber();

    // Records live in fixed chunks (stable addresses, no per-record heap
    // block); ids index them.
    static constexpr unsigned kChunkShift = 6;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkShift;
    std::vector<std::unique_ptr<IrcUser[]>> m_chunks;
    std::vector<std::uint32_t> m_free;    // ids ready for reuse
    std::vector<std::uint32_t> m_removed; // ids removed, freed by collectRemoved
    std::vector<std::uint32_t> m_items;   // ids in insertion order (ascending m_order)
    brevlan::CaseIndex<std::uint32_t> m_index;
    std::uint32_t m_nextOrder = 1;
    brevlan::CaseMapping m_mapping = brevlan::CaseMapping::Native;
};

// A channel's name list: nicks with their status flags (MemberOp, ...), in order
// of arrival. Indexes shift when an entry is removed.
class IrcMemberList {
public:
    int count() const { return int(m_live); }
    // The nick and the flags of entry index; "" and 0 outside 0..Count()-1.
    // The text stays valid until the list changes.
    std::string_view at(int index) const;
    int flagsAt(int index) const;
    // Index of the first entry equal to nick ignoring case, or -1.
    int indexOf(std::string_view nick) const;
    // How nicks compare from now on (the entries are indexed anew).
    void setCaseMapping(brevlan::CaseMapping mapping);

private:
    friend class IrcChannel;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint8_t kDead = 0x80;
    // Nick texts live in one arena; an entry is 8 bytes.
    struct Entry {
        std::uint32_t offset;
        std::uint16_t length;
        std::uint8_t flags; // status flags, kDead once removed
    };
    std::string_view text(const Entry& e) const {
        return std::string_view(m_text).substr(e.offset, e.length);
    }
    std::uint32_t findSlot(std::string_view nick) const; // kNone when absent
    void append(std::string_view nick, int flags);
    void erase(std::uint32_t slot);
    void rename(std::uint32_t slot, std::string_view nick);
    int indexOfSlot(std::uint32_t slot) const;
    std::uint32_t liveBefore(std::uint32_t slot) const;
    std::uint32_t slotAt(std::uint32_t index) const;
    void compact() const;
    std::uint32_t store(std::string_view nick) const;

    // Removed entries stay as dead slots until the list is compacted; a
    // counting tree over the slots turns slots into indexes and back in
    // O(log n).
    mutable std::vector<Entry> m_entries;
    mutable std::vector<std::uint32_t> m_tree;
    mutable std::string m_text;
    mutable brevlan::CaseIndex<std::uint32_t> m_index;
    std::size_t m_live = 0;
    brevlan::CaseMapping m_mapping = brevlan::CaseMapping::Native;
};

// One channel we are in (or were in, until our PART or KICK has been reported).
class IrcChannel {
public:
    IrcChannel(IrcSession* owner, IrcUserList* users, std::string name);

    std::string name;                 // as first registered; the look-up key
    std::string topic;                // empty when none
    ChannelFlags modeFlags;           // tracked modes
    int userLimit = 0;                // +l limit, 0 when none
    std::string channelKey;           // +k key, empty when none
    IrcMemberList members;            // who is in the channel
    std::vector<std::string> banList; // kept empty
    bool active = false;              // true from our JOIN until we part or are kicked
    LeaveKind leaveKind = LeaveKind::None;
    ChannelUpdateHandler onChannelUpdate; // copied from the engine when created

    IrcSession* owner() const { return m_owner; }

    // Index of nick in members ignoring case, or -1.
    int indexOfMember(std::string_view nick) const { return members.indexOf(nick); }
    void setTopic(const std::string& text);     // fires ChannelUpdateType::Topic
    void setModeFlags(ChannelFlags flags);      // fires ChannelUpdateType::Mode
    void setUserLimit(int limit);               // fires ChannelUpdateType::Mode
    void setChannelKey(const std::string& key); // fires ChannelUpdateType::Mode
    // A member from a names reply: listed with its status flags unless
    // already listed; takes a user reference (refreshing the user's address
    // when one is given). Fires nothing.
    void addMember(std::string_view nick, const std::string& address, int flags);
    void memberJoined(IrcUser* user); // appends; ChannelUpdateType::Join
    void memberParted(IrcUser* user); // ChannelUpdateType::Part, then removes
    void memberKicked(IrcUser* user); // ChannelUpdateType::Kick, then removes
    void memberQuit(IrcUser* user);   // ChannelUpdateType::Quit, then removes
    void memberRenamed(IrcUser* user, const std::string& newNick); // ChannelUpdateType::Nick
    // Sets or clears one status flag of a listed member; ChannelUpdateType::User with the new
    // flags. Absent users are ignored.
    void setMemberFlag(IrcUser* user, int flag, bool on);

private:
    void fire(ChannelUpdateType type, IrcUser* user, int info);
    void listedLeft(IrcUser* user, ChannelUpdateType type);

    IrcSession* m_owner;
    IrcUserList* m_users;
};

// The channel registry, in order of our joins.
class IrcChannelList {
public:
    using SortCompareFunction =
        std::function<int(IrcChannelList& channels, IrcChannel* a, IrcChannel* b)>;

    IrcChannelList(IrcSession* owner, IrcUserList* users);
    ~IrcChannelList();
    IrcChannelList(const IrcChannelList&) = delete;
    IrcChannelList& operator=(const IrcChannelList&) = delete;

    // A new record at the end; a record of the same name (ignoring case) is
    // removed first. The record copies onUpdate as its onChannelUpdate.
    IrcChannel* addChannel(const std::string& name, const ChannelUpdateHandler& onUpdate = {});
    void removeChannel(std::string_view name);
    int indexOfChannel(std::string_view name) const;
    IrcChannel* findChannel(std::string_view name) const;
    int count() const { return int(m_items.size()); }
    IrcChannel* at(int index) const;
    void renameInAll(IrcUser* user, const std::string& newNick);
    // How channel names and every name list's nicks compare from now on.
    void setCaseMapping(brevlan::CaseMapping mapping);
    void quitFromAll(IrcUser* user);
    // Sorts with sortCompare (quick sort, middle pivot); nothing when unset.
    void sortChannels();
    SortCompareFunction sortCompare;
    void clear();
    void collectRemoved();

private:
    void remove(int index);

    IrcSession* m_owner;
    IrcUserList* m_users;
    std::vector<std::unique_ptr<IrcChannel>> m_items;
    std::vector<std::unique_ptr<IrcChannel>> m_removed;
    brevlan::CaseMapping m_mapping = brevlan::CaseMapping::Native;
};
