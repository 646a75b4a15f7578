// The engine's registries: the users seen since connecting and the channels
// we are in, each channel with its name list.
//
// Look-ups ignore letter case (brevlan::upperCase) and return the first match
// in insertion order; they are hashed, so a 10,000-nick channel costs the same
// per line as a small one. Records passed to events are valid only during the
// event: a record removed while a line is being handled is freed after that
// line, never under a running handler.
#pragma once

#include "engine/CaseIndex.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TIdIRC;
class TIdIRCChannel;

namespace brevlan {

// A set of up to eight enumerators, stored as one byte (bit n = enumerator n).
template <class E> class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> items) {
        for (E e : items)
            Include(e);
    }
    constexpr bool Contains(E e) const { return (m_bits >> unsigned(e)) & 1u; }
    constexpr void Include(E e) { m_bits = std::uint8_t(m_bits | (1u << unsigned(e))); }
    constexpr void Exclude(E e) { m_bits = std::uint8_t(m_bits & ~(1u << unsigned(e))); }
    constexpr void Set(E e, bool on) { on ? Include(e) : Exclude(e); }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr std::uint8_t Bits() const { return m_bits; }
    friend constexpr bool operator==(EnumSet a, EnumSet b) { return a.m_bits == b.m_bits; }

private:
    std::uint8_t m_bits = 0;
};

} // namespace brevlan

// Channel modes as far as they are tracked (bit n = enumerator n).
enum TIdIRCChanFlag {
    cfPrivate,     // p
    cfSecret,      // s
    cfInviteOnly,  // i
    cfTopicLocked, // t
    cfNoOutside,   // n
    cfModerated,   // m
    cfLimited,     // l
    cfKeyed        // k
};
using TIdIRCChanFlags = brevlan::EnumSet<TIdIRCChanFlag>;

// Flags of a name-list entry.
enum : int { nfOp = 1, nfVoice = 2 };

enum TIdIRCLeaveKind { lkNone, lkParted, lkKicked };

enum TIdIRCChannelUpdateType {
    cuMode,
    cuTopic,
    cuUser,
    cuNames,
    cuNick,
    cuJoin,
    cuPart,
    cuKick,
    cuQuit
};

class TIdIRCUser;

// A channel record's change notification: Sender is the channel; AInfo is an
// index in the name list (join, part, kick, quit, nick), the new flags (user)
// or 0 (mode, topic, names).
using TIdIRCOnChannelUpdate = std::function<void(
    TIdIRCChannel* Sender, TIdIRCChannelUpdateType AUpdateType, TIdIRCUser* AUser, int AInfo)>;

// One user known to the engine.
class TIdIRCUser {
public:
    // The nick, the look-up key. Read it; the engine renames through
    // TIdIRCUsers::Rename so the look-up follows.
    std::string UserNick;
    // user@host as last seen in a prefix; empty for a user known only from a
    // names list or a KICK.
    std::string UserAddress;
    // Text of the last PART, QUIT or KICK this user was subject or author of;
    // the server record also keeps the last away text (301) here.
    std::string LastReason;
    // For the application's own use; never touched by the engine.
    void* Data = nullptr;
    // References held; the record is freed when it drops to 0.
    int RefCount = 0;

private:
    friend class TIdIRCUsers;
    std::uint32_t m_order = 0;   // insertion order, for first-match look-ups
    std::uint32_t m_hash = 0;    // hash of the key it is indexed under
    std::uint32_t m_id : 31 = 0; // slot in the registry's record pool
    bool m_listed : 1 = false;   // still in the registry
};

// The user registry: every line's sender gets a record here.
class TIdIRCUsers {
public:
    TIdIRCUsers();
    ~TIdIRCUsers();
    TIdIRCUsers(const TIdIRCUsers&) = delete;
    TIdIRCUsers& operator=(const TIdIRCUsers&) = delete;

    // Finds the record by nick (ignoring case); refreshes its address when
    // address is non-empty and differs; adds one reference. A new nick gets a
    // new record at the end with RefCount 1.
    TIdIRCUser* AddRef(const std::string& nick, const std::string& address);
    // Drops one reference; at 0 the record leaves the registry, provided the
    // look-up by its nick finds this very record. Absent is ignored.
    void Release(TIdIRCUser* user);
    // Index of the first record whose nick equals nick ignoring case, or -1.
    int IndexOfNick(std::string_view nick) const;
    TIdIRCUser* FindNick(std::string_view nick) const;
    int Count() const { return int(m_items.size()); }
    TIdIRCUser* Items(int index) const;
    // Changes a record's nick (our NICK handling).
    void Rename(TIdIRCUser* user, const std::string& newNick);
    // Removes every record.
    void Clear();

    // Frees records removed since the last call (the engine calls it when no
    // handler can still hold one).
    void CollectRemoved();

private:
    TIdIRCUser* record(std::uint32_t id) const {
        return &m_chunks[id >> kChunkShift][id & (kChunkSize - 1)];
    }
    std::uint32_t newRecord();
    void remove(TIdIRCUser* user);
    int position(const TIdIRCUser* user) const;
    void renumber();

    // Records live in fixed chunks (stable addresses, no per-record heap
    // block); ids index them.
    static constexpr unsigned kChunkShift = 6;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkShift;
    std::vector<std::unique_ptr<TIdIRCUser[]>> m_chunks;
    std::vector<std::uint32_t> m_free;    // ids ready for reuse
    std::vector<std::uint32_t> m_removed; // ids removed, freed by CollectRemoved
    std::vector<std::uint32_t> m_items;   // ids in insertion order (ascending m_order)
    brevlan::CaseIndex<std::uint32_t> m_index;
    std::uint32_t m_nextOrder = 1;
};

// A channel's name list: nicks with their nfOp/nfVoice flags, in order of
// arrival. Indexes shift when an entry is removed.
class TIdIRCNameList {
public:
    int Count() const { return int(m_live); }
    // The nick and the flags of entry index; "" and 0 outside 0..Count()-1.
    // The text stays valid until the list changes.
    std::string_view Strings(int index) const;
    int Flags(int index) const;
    // Index of the first entry equal to nick ignoring case, or -1.
    int IndexOf(std::string_view nick) const;

private:
    friend class TIdIRCChannel;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint8_t kDead = 0x80;
    // Nick texts live in one arena; an entry is 8 bytes.
    struct Entry {
        std::uint32_t offset;
        std::uint16_t length;
        std::uint8_t flags; // nfOp | nfVoice, kDead once removed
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
};

// One channel we are in (or were in, until our PART or KICK has been reported).
class TIdIRCChannel {
public:
    TIdIRCChannel(TIdIRC* owner, TIdIRCUsers* users, std::string name);

    std::string ChanName;             // as first registered; the look-up key
    std::string Topic;                // empty when none
    TIdIRCChanFlags ChanFlags;        // tracked modes
    int Limit = 0;                    // +l limit, 0 when none
    std::string ChanKey;              // +k key, empty when none
    TIdIRCNameList NameList;          // who is in the channel
    std::vector<std::string> BanList; // kept empty
    bool Active = false;              // true from our JOIN until we part or are kicked
    TIdIRCLeaveKind LeaveKind = lkNone;
    TIdIRCOnChannelUpdate OnChannelUpdate; // copied from the engine when created

    TIdIRC* Owner() const { return m_owner; }

    // Index of nick in NameList ignoring case, or -1.
    int FindListed(std::string_view nick) const { return NameList.IndexOf(nick); }
    void SetTopic(const std::string& text); // fires cuTopic
    void SetFlags(TIdIRCChanFlags flags);   // fires cuMode
    void SetLimit(int limit);               // fires cuMode
    void SetKey(const std::string& key);    // fires cuMode
    // One names-reply entry ("@op", "+voice", "plain", "@both+"): listed with
    // its flags unless already listed; takes a user reference. Fires nothing.
    void AddListed(const std::string& entry);
    void ListedJoined(TIdIRCUser* user);                              // appends; cuJoin
    void ListedParted(TIdIRCUser* user);                              // cuPart, then removes
    void ListedKicked(TIdIRCUser* user);                              // cuKick, then removes
    void ListedQuit(TIdIRCUser* user);                                // cuQuit, then removes
    void ListedRenamed(TIdIRCUser* user, const std::string& newNick); // cuNick
    void GrantOp(TIdIRCUser* user);                                   // cuUser with the new flags
    void RevokeOp(TIdIRCUser* user);
    void GrantVoice(TIdIRCUser* user);
    void RevokeVoice(TIdIRCUser* user);

private:
    void fire(TIdIRCChannelUpdateType type, TIdIRCUser* user, int info);
    void listedLeft(TIdIRCUser* user, TIdIRCChannelUpdateType type);
    void changeFlag(TIdIRCUser* user, int flag, bool on);

    TIdIRC* m_owner;
    TIdIRCUsers* m_users;
};

// The channel registry, in order of our joins.
class TIdIRCChannels {
public:
    using TSortCompare =
        std::function<int(TIdIRCChannels& channels, TIdIRCChannel* a, TIdIRCChannel* b)>;

    TIdIRCChannels(TIdIRC* owner, TIdIRCUsers* users);
    ~TIdIRCChannels();
    TIdIRCChannels(const TIdIRCChannels&) = delete;
    TIdIRCChannels& operator=(const TIdIRCChannels&) = delete;

    // A new record at the end; a record of the same name (ignoring case) is
    // removed first. The record copies onUpdate as its OnChannelUpdate.
    TIdIRCChannel* AddChannel(const std::string& name, const TIdIRCOnChannelUpdate& onUpdate = {});
    void RemoveChannel(std::string_view name);
    int IndexOfChannel(std::string_view name) const;
    TIdIRCChannel* FindChannel(std::string_view name) const;
    int Count() const { return int(m_items.size()); }
    TIdIRCChannel* Items(int index) const;
    void RenameInAll(TIdIRCUser* user, const std::string& newNick);
    void QuitFromAll(TIdIRCUser* user);
    // Sorts with SortCompare (quick sort, middle pivot); nothing when unset.
    void SortChannels();
    TSortCompare SortCompare;
    void Clear();
    void CollectRemoved();

private:
    void remove(int index);

    TIdIRC* m_owner;
    TIdIRCUsers* m_users;
    std::vector<std::unique_ptr<TIdIRCChannel>> m_items;
    std::vector<std::unique_ptr<TIdIRCChannel>> m_removed;
};
