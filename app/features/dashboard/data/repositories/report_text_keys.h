#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_statement.h"
#include "core/utils/utf8_text.h"

// Texts numbered 0, 1, 2... in the order they are first added, found again by their bytes.
// The report looks up a product id or a sale id for each of hundreds of thousands of rows:
// the table is one flat array of slots beside the texts' bytes, so a lookup costs a hash of
// the bytes and a probe or two, with no node to chase nor text to allocate.
class ReportByteKeys {
public:
    static constexpr int kNone = -1;

    ReportByteKeys() { slots_.resize(kFirstSlots); }

    // The number of `bytes`, added when new.
    int add(std::string_view bytes) { return add(bytes, hashOf(bytes)); }
    // The same with the bytes' hashOf() taken before.
    int add(std::string_view bytes, uint64_t hash) {
        indexPushed();
        return insert(bytes, hash);
    }
    // Asks for the slot of a hash to be brought into the cache, for a lookup a few rows later:
    // a table of thousands of ids lies mostly outside it.
    void prefetch(uint64_t hash) const {
        __builtin_prefetch(&slots_[size_t(hash) & (slots_.size() - 1)]);
    }
    // The next number for `bytes`, not looked for among those before: for texts known to
    // differ, such as a table's key. They are found by their number at once, and by their
    // bytes from the first find on (the first of equal ones).
    int push(std::string_view bytes) {
        keys_.push_back(keep(bytes));
        return int(keys_.size() - 1);
    }
    // The number of `bytes`, or kNone when they were never added.
    int find(std::string_view bytes) const {
        indexPushed();
        return slotFor(bytes, hashOf(bytes))->key;
    }
    std::string_view bytes(int key) const { return keys_[size_t(key)]; }
    size_t size() const { return keys_.size(); }

private:
    int insert(std::string_view bytes, uint64_t hash) {
        Slot* slot = slotFor(bytes, hash);
        if (slot->key != kNone) return slot->key;
        const int key = int(keys_.size());
        const std::string_view kept = keep(bytes);
        keys_.push_back(kept);
        fill(*slot, hash, key, kept);
        ++indexed_;
        if (indexed_ * 3 > slots_.size() * 2) grow();  // two thirds full at most
        return key;
    }
    // The key's hash and bytes beside its number, in one cache line: a probe for an id of up
    // to 40 bytes reads the slot and nothing else.
    struct alignas(64) Slot {
        static constexpr size_t kInline = 40;
        uint64_t hash = 0;
        int key = kNone;
        uint32_t size = 0;
        const char* bytes = nullptr;
        char inlineBytes[kInline];
        bool holds(std::string_view other) const {
            if (size != other.size()) return false;
            if (other.empty()) return true;
            return std::memcmp(size <= kInline ? inlineBytes : bytes, other.data(), size) == 0;
        }
    };
    static_assert(sizeof(Slot) == 64);
    static constexpr size_t kFirstSlots = 64;
    static constexpr size_t kBlock = size_t(1) << 16;

public:
    // A multiply-and-fold hash over 8 bytes at a time: ids are tens of bytes.
    static uint64_t hashOf(std::string_view bytes) {
        constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
        uint64_t hash = uint64_t(bytes.size()) * kMultiplier;
        const char* at = bytes.data();
        size_t left = bytes.size();
        for (; left >= 8; left -= 8, at += 8) {
            uint64_t word = 0;
            std::memcpy(&word, at, 8);
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        }
        if (left > 0) {
            uint64_t word = 0;
            std::memcpy(&word, at, left);
            hash = (hash ^ word) * kMultiplier;
        }
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ULL;
        return hash ^ (hash >> 32);
    }

private:
    static void fill(Slot& slot, uint64_t hash, int key, std::string_view kept) {
        slot.hash = hash;
        slot.key = key;
        slot.size = uint32_t(kept.size());
        slot.bytes = kept.data();
        if (kept.size() <= Slot::kInline) std::memcpy(slot.inlineBytes, kept.data(), kept.size());
    }

    // The keys pushed since the last look, into the table.
    void indexPushed() const {
        if (indexed_ == keys_.size()) return;
        size_t wanted = slots_.size();
        while (keys_.size() * 3 > wanted * 2) wanted *= 2;
        if (wanted != slots_.size()) rehash(wanted);
        // A period's sales go into a table of many megabytes at random places: each key's
        // slot is asked into the cache kAhead keys before it is filled.
        constexpr size_t kAhead = 8;
        uint64_t hashes[kAhead];
        const size_t first = indexed_;
        for (size_t at = first; at < keys_.size() + kAhead; ++at) {
            if (at >= first + kAhead) {
                const size_t key = at - kAhead;
                const std::string_view kept = keys_[key];
                const uint64_t hash = hashes[key % kAhead];
                Slot* slot = slotFor(kept, hash);
                if (slot->key == kNone) fill(*slot, hash, int(key), kept);
            }
            if (at < keys_.size()) {
                hashes[at % kAhead] = hashOf(keys_[at]);
                prefetch(hashes[at % kAhead]);
            }
        }
        indexed_ = keys_.size();
    }

    // The slot that holds `bytes`, or the empty slot where they would go.
    Slot* slotFor(std::string_view bytes, uint64_t hash) const {
        const size_t mask = slots_.size() - 1;
        for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.key == kNone) return &slot;
            if (slot.hash == hash && slot.holds(bytes)) return &slot;
        }
    }

    void grow() { rehash(slots_.size() * 2); }
    void rehash(size_t count) const {
        std::vector<Slot> old(count);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.key == kNone) continue;
            size_t at = size_t(slot.hash) & mask;
            while (slots_[at].key != kNone) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    // The bytes kept side by side in blocks, which never move, for the keys that point into
    // them.
    std::string_view keep(std::string_view bytes) {
        if (blocks_.empty() || used_ + bytes.size() > blockSize_) {
            blockSize_ = std::max(kBlock, bytes.size());
            blocks_.push_back(std::make_unique<char[]>(blockSize_));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        used_ += bytes.size();
        return {at, bytes.size()};
    }

    // The table follows the keys at the first look after a push: a mutable cache of them.
    mutable std::vector<Slot> slots_;
    mutable size_t indexed_ = 0;  // the keys looked at for the table
    std::vector<std::string_view> keys_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;
    size_t blockSize_ = 0;
};

// The distinct texts of a column (product ids, methods, sellers, reasons), each made into a
// text once: a row's key is found by SQLite's own bytes. A null is a key of its own.
class ReportTextKeys {
public:
    static constexpr int kNull = ReportByteKeys::kNone;

    int of(const SqliteStatement& row, int column) {
        if (row.columnIsNull(column)) return kNull;
        const std::string_view bytes = row.columnUtf8(column);
        return of(bytes, ReportByteKeys::hashOf(bytes));
    }
    // The key of `bytes` whose ReportByteKeys::hashOf() was taken (and prefetch()ed) before.
    int of(std::string_view bytes, uint64_t hash) {
        // Rows often repeat the key before (a reason, a method, the seller of a day). Its
        // bytes are compared in a copy of them here: the kept ones lie at a random place
        // for a column of many keys (a line's product), which each row would fetch anew.
        if (last_ != kNull && bytes == std::string_view(lastBytes_)) return last_;
        const int key = keys_.add(bytes, hash);
        if (size_t(key) == texts_.size())
            texts_.push_back(utf8Text(bytes.data(), qsizetype(bytes.size())));
        last_ = key;
        lastBytes_.assign(bytes);
        return key;
    }
    void prefetch(uint64_t hash) const { keys_.prefetch(hash); }
    // The key of a text already seen, or kNull.
    int find(std::string_view bytes) const { return keys_.find(bytes); }
    std::optional<QString> text(int key) const {
        if (key == kNull) return std::nullopt;
        return texts_[size_t(key)];
    }
    // The text itself, empty for kNull: copied once into what keeps it, with no copy between.
    const QString& textOrEmpty(int key) const {
        static const QString empty;
        return key == kNull ? empty : texts_[size_t(key)];
    }
    size_t size() const { return texts_.size(); }

private:
    ReportByteKeys keys_;
    std::vector<QString> texts_;
    int last_ = kNull;
    std::string lastBytes_;
};
