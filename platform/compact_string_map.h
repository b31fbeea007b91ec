#pragma once
// A map from text keys to small values for millions of entries, such as the entry numbers
// of a journal: the keys lie back to back in blocks, the entries in a deque and the hash
// table holds 32-bit entry numbers with half of each key's hash, so an entry costs its key's
// bytes, its value and a few bytes more, and growing never copies what is already there.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrona::platform {

template <class Value>
class CompactStringMap {
public:
    // The value stored under `key` and true when `value` was stored now, false when the
    // key was there already (its value stays). The reference lasts as long as the map.
    std::pair<Value&, bool> try_emplace(std::string_view key, const Value& value) {
        const auto [index, added] = insert(key, value);
        return {entries_[index].value, added};
    }

    // The index of `key` (keys are numbered 0, 1, ... in order of insertion), stored with
    // `value` when absent, and whether it was added now.
    std::pair<std::uint32_t, bool> insert(std::string_view key, const Value& value = Value()) {
        if (slots_.empty() || (entries_.size() + 1) * 4 > slots_.size() * 3) grow();
        const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.entry == EMPTY) {
                slot = {static_cast<std::uint32_t>(entries_.size()), hash};
                entries_.push_back(Entry{store(key), static_cast<std::uint32_t>(key.size()), value});
                return {slot.entry, true};
            }
            if (slot.hash == hash && key_of(entries_[slot.entry]) == key) return {slot.entry, false};
        }
    }

    // The index of `key`, or none when absent.
    std::optional<std::uint32_t> find(std::string_view key) const {
        if (slots_.empty()) return std::nullopt;
        const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.entry == EMPTY) return std::nullopt;
            if (slot.hash == hash && key_of(entries_[slot.entry]) == key) return slot.entry;
        }
    }

    std::string_view key(std::uint32_t index) const { return key_of(entries_[index]); }
    Value& value(std::uint32_t index) { return entries_[index].value; }
    const Value& value(std::uint32_t index) const { return entries_[index].value; }

    std::size_t size() const { return entries_.size(); }

private:
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFF;
    static constexpr std::size_t BLOCK = 1 << 20;

    // An entry's number with the low half of its key's hash, which places it and tells
    // most other keys apart without reading the key.
    struct Slot {
        std::uint32_t entry = EMPTY;
        std::uint32_t hash = 0;
    };
    struct Entry {
        const char* key;
        std::uint32_t key_size;
        Value value;
    };

    std::string_view key_of(const Entry& entry) const { return {entry.key, entry.key_size}; }

    // A copy of the key in the current block, or in a block of its own when it is large.
    const char* store(std::string_view key) {
        if (key.size() > BLOCK / 4) {
            blocks_.push_back(std::make_unique<char[]>(key.size()));
            std::copy(key.begin(), key.end(), blocks_.back().get());
            return blocks_.back().get();
        }
        if (block_ == nullptr || used_ + key.size() > BLOCK) {
            blocks_.push_back(std::make_unique<char[]>(BLOCK));
            block_ = blocks_.back().get();
            used_ = 0;
        }
        char* place = block_ + used_;
        std::copy(key.begin(), key.end(), place);
        used_ += key.size();
        return place;
    }

    // The slots' own hashes place them in the larger table: no key is read again.
    void grow() {
        std::vector<Slot> slots(slots_.empty() ? 64 : slots_.size() * 2);
        const std::size_t mask = slots.size() - 1;
        for (const Slot& slot : slots_) {
            if (slot.entry == EMPTY) continue;
            std::size_t at = slot.hash & mask;
            while (slots[at].entry != EMPTY) at = (at + 1) & mask;
            slots[at] = slot;
        }
        slots_ = std::move(slots);
    }

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* block_ = nullptr;  // the block keys are added to
    std::size_t used_ = 0;   // bytes used in it
    std::deque<Entry> entries_;
    std::vector<Slot> slots_;
};

}  // namespace veltrona::platform
