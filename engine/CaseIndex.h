// A small hash index from names (compared ignoring letter case) to values,
// used by the registries so that a look-up does not walk a 10,000-nick list.
//
// The index stores only values and their hashes; the caller keeps the names
// and decides equality, and picks the first match among several names that
// differ only in case. Open addressing with linear probing, at most half full,
// deletion by backward shift (no tombstones); at most three quarters full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brevlan {

// How nicks and channel names compare ignoring case.
enum class CaseMapping : std::uint8_t {
    Native,       // the program's own upper-casing (upperCase)
    Ascii,        // only a-z equal A-Z
    Rfc1459,      // a-z as A-Z, and {}|^ equal []\~
    StrictRfc1459 // a-z as A-Z, and {}| equal []\ (not ^ and ~)
};

// Folds a name in place so that names equal under mapping become equal
// bytes; the length does not change.
void foldName(char* text, std::size_t size, CaseMapping mapping);

// Hash of the folded text, computed without allocating.
std::uint32_t caseHash(std::string_view text, CaseMapping mapping = CaseMapping::Native);

// True when both names are equal under mapping.
bool sameName(std::string_view a, std::string_view b, CaseMapping mapping);

template <class V> class CaseIndex {
public:
    std::size_t size() const { return m_size; }

    void clear() {
        m_slots.clear();
        m_size = 0;
    }

    void reserve(std::size_t n) {
        std::size_t want = 16;
        while (want * 3 < n * 4)
            want *= 2;
        if (want > m_slots.size())
            rehash(want);
    }

    void insert(std::uint32_t hash, V value) {
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        place(Slot{value, hash | kUsed});
        ++m_size;
    }

    // Removes the slot holding value (found along hash's probe chain).
    void erase(std::uint32_t hash, V value) {
        if (m_slots.empty())
            return;
        const std::uint32_t tag = hash | kUsed;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.tag == 0)
                return;
            if (s.tag == tag && s.value == value) {
                removeAt(i);
                --m_size;
                return;
            }
        }
    }

    // Calls visit(value) for every value stored under hash (a superset of the
    // values whose names match; the caller compares names).
    template <class Visit> void forEach(std::uint32_t hash, Visit&& visit) const {
        if (m_slots.empty())
            return;
        const std::uint32_t tag = hash | kUsed;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.tag == 0)
                return;
            if (s.tag == tag)
                visit(s.value);
        }
    }

private:
    static constexpr std::uint32_t kUsed = 0x80000000u;
    struct Slot {
        V value{};
        std::uint32_t tag = 0; // hash with the top bit set; 0 = empty
    };

    void place(Slot slot) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = slot.tag & mask;
        while (m_slots[i].tag != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }

    void rehash(std::size_t count) {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(count, Slot{});
        for (const Slot& s : old)
            if (s.tag != 0)
                place(s);
    }

    // Backward-shift deletion keeps every probe chain unbroken.
    void removeAt(std::size_t hole) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hole;
        for (;;) {
            i = (i + 1) & mask;
            Slot& s = m_slots[i];
            if (s.tag == 0)
                break;
            const std::size_t home = s.tag & mask;
            // Move s into the hole when its home does not lie in (hole, i].
            const bool between =
                hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
            if (!between) {
                m_slots[hole] = s;
                hole = i;
            }
        }
        m_slots[hole] = Slot{};
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

} // namespace brevlan
