// In-memory backend. Serves where SQLite is not built in (the Win32 build) and
// when VORNSUITE_DB says "memory".
//
// Per file: the rows by id, and per key path an ordered index of (key, id) for
// the scans beside a hash index from each key to its first row for the reads
// by key. Nothing is allocated on a read, and a scan's next step is one step
// along the ordered index.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <utility>

#include "suite/store.h"

namespace zivuder::suite {
namespace {

constexpr int64_t kBeforeEveryId = std::numeric_limits<int64_t>::min();

// A row in the index: its id and where its record lies (the address never
// changes while the store exists).
struct Entry {
    std::string key;
    int64_t id;
    const char* record;
};
struct Hit {
    int64_t id;
    const char* record;
};
struct Probe {
    std::string_view key;
    int64_t id;
};
// Orders entries and probes alike by (key, id), the keys as unsigned bytes.
struct ByKeyThenId {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const int c = std::string_view(a.key).compare(std::string_view(b.key));
        return c < 0 || (c == 0 && a.id < b.id);
    }
};
// Keys are short text: eight bytes at a time, multiplied in, then mixed.
inline uint64_t key_hash(std::string_view s) {
    constexpr uint64_t k = 0x9E3779B97F4A7C15ULL;
    uint64_t h = s.size() * k;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    if (i < s.size()) std::memcpy(&tail, s.data() + i, s.size() - i);
    h = (h ^ tail) * k;
    return h ^ (h >> 32);
}

// Each key's first row, by open addressing: a power-of-two table, probed
// linearly, never more than half full; no division anywhere on a read.
class FirstRows {
public:
    const Hit* find(std::string_view key) const {
        const std::size_t i = slot_of(key, key_hash(key));
        return i == npos ? nullptr : &slots_[i].row;
    }
    Hit* find(std::string_view key) {
        const std::size_t i = slot_of(key, key_hash(key));
        return i == npos ? nullptr : &slots_[i].row;
    }
    // Puts the row in unless the key already has one.
    void add(std::string_view key, Hit row) {
        if (find(key)) return;
        if (2 * (count_ + 1) > slots_.size()) grow();
        place(Slot{std::string(key), row, key_hash(key), true});
        ++count_;
    }
    void erase(std::string_view key) {
        std::size_t i = slot_of(key, key_hash(key));
        if (i == npos) return;
        // Backward shift: the entries after it that probed past it move up.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t j = (i + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
            const std::size_t home = slots_[j].hash & mask;
            if (((j - home) & mask) >= ((j - i) & mask)) {
                slots_[i] = std::move(slots_[j]);
                i = j;
            }
        }
        slots_[i] = Slot{};
        --count_;
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    struct Slot {
        std::string key;
        Hit row{};
        uint64_t hash = 0;
        bool used = false;
    };
    std::size_t slot_of(std::string_view key, uint64_t hash) const {
        if (slots_.empty()) return npos;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask; slots_[i].used; i = (i + 1) & mask)
            if (slots_[i].hash == hash && slots_[i].key == key) return i;
        return npos;
    }
    void place(Slot slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i] = std::move(slot);
    }
    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(16, 2 * slots_.size()));
        old.swap(slots_);
        for (Slot& s : old)
            if (s.used) place(std::move(s));
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

struct PathIndex {
    using Order = std::set<Entry, ByKeyThenId>;
    Order order;
    FirstRows first;  // each key's first row in insertion order
    // Where the last seek stopped: a scan's next step starts from there
    // unless an entry has been taken out of `order` since.
    mutable Order::const_iterator last;
    mutable uint64_t last_erasures = 0;
    mutable bool has_last = false;
    uint64_t erasures = 0;

    void add(std::string key, Hit row) {
        if (Hit* known = first.find(key)) {
            if (known->id > row.id) *known = row;  // an aborted update brought back an older row
        } else {
            first.add(key, row);
        }
        order.insert(Entry{std::move(key), row.id, row.record});
    }
    void remove(std::string_view key, int64_t id) {
        const auto entry = order.find(Probe{key, id});
        if (entry == order.end()) return;
        order.erase(entry);
        ++erasures;
        Hit* known = first.find(key);
        if (!known || known->id != id) return;
        const auto next = order.lower_bound(Probe{key, kBeforeEveryId});
        if (next != order.end() && next->key == key)
            *known = Hit{next->id, next->record};
        else
            first.erase(key);
    }
    const Entry* remember(Order::const_iterator it) const {
        if (it == order.end()) return nullptr;
        last = it;
        last_erasures = erasures;
        has_last = true;
        return &*it;
    }
    const Entry* after(std::string_view key, int64_t id) const {
        if (has_last && last_erasures == erasures && last->id == id && last->key == key)
            return remember(std::next(last));
        return remember(order.upper_bound(Probe{key, id}));
    }
};

class MemoryBackend final : public Backend {
public:
    const char* name() const override { return "memory"; }

    void create(FileId file, const FileDef& def) override {
        if (file != tables_.size()) throw std::logic_error("memory store: files out of order");
        tables_.push_back(std::make_unique<Table>(def));
    }

    bool seek(FileId file, std::size_t path, std::string_view key, int64_t id, Seek how, RowView& row) override {
        const Table& t = *tables_[file];
        const PathIndex& index = t.paths[path];
        if (how == Seek::equal) {
            const Hit* hit = index.first.find(key);
            if (hit) row = RowView{hit->id, {hit->record, t.record_length}};
            return hit != nullptr;
        }
        const Entry* entry = how == Seek::after ? index.after(key, id)
                                                : index.remember(index.order.lower_bound(Probe{key, kBeforeEveryId}));
        if (entry) row = RowView{entry->id, {entry->record, t.record_length}};
        return entry != nullptr;
    }

    bool key_taken(FileId file, std::size_t path, std::string_view key, int64_t except_id) override {
        const PathIndex& index = tables_[file]->paths[path];
        const Hit* first = index.first.find(key);
        if (!first) return false;
        if (first->id != except_id) return true;
        const auto next = index.order.upper_bound(Probe{key, except_id});
        return next != index.order.end() && next->key == key;
    }

    int64_t insert(FileId file, std::string_view record) override {
        Table& t = *tables_[file];
        const int64_t id = t.add(record);
        const Hit row{id, t.record(id)};
        for (std::size_t i = 0; i < t.keys.size(); ++i) t.paths[i].add(make_key(t.keys[i], record), row);
        if (undo_) undo_->push_back(Undo{file, id, std::nullopt});
        return id;
    }

    bool replace(FileId file, int64_t id, std::string_view record) override {
        Table& t = *tables_[file];
        char* row = t.live_record(id);
        if (!row) return false;
        const std::string_view old(row, t.record_length);
        if (undo_) undo_->push_back(Undo{file, id, std::string(old)});
        t.reindex(id, old, record);
        std::memcpy(row, record.data(), t.record_length);
        return true;
    }

    std::vector<std::string> all(FileId file) override {
        const Table& t = *tables_[file];
        std::vector<std::string> out;
        if (t.paths.empty()) {
            for (int64_t id = 1; id <= t.count; ++id)
                if (const char* r = t.live_record(id)) out.emplace_back(r, t.record_length);
        } else {
            for (const Entry& e : t.paths[0].order) out.emplace_back(e.record, t.record_length);
        }
        return out;
    }

    // A transaction keeps what undoes each write; an abort plays it backwards.
    void begin() override { undo_.emplace(); }
    void commit() override { undo_.reset(); }
    void rollback() override {
        if (!undo_) return;
        for (auto u = undo_->rbegin(); u != undo_->rend(); ++u) {
            Table& t = *tables_[u->file];
            char* row = t.live_record(u->id);
            if (!row) continue;
            const std::string_view now(row, t.record_length);
            if (u->old_record) {
                t.reindex(u->id, now, *u->old_record);
                std::memcpy(row, u->old_record->data(), t.record_length);
            } else {
                for (std::size_t i = 0; i < t.keys.size(); ++i) t.paths[i].remove(make_key(t.keys[i], now), u->id);
                t.alive[static_cast<std::size_t>(u->id - 1)] = false;
            }
        }
        undo_.reset();
    }

private:
    // The records of a file, all of one length, in chunks that never move; each
    // record starts on a cache line. A chunk stays small enough for the heap
    // to serve it from memory it has already touched.
    struct Table {
        static constexpr std::size_t line = 64;
        static constexpr std::size_t chunk_bytes = 64 * 1024;
        explicit Table(const FileDef& def)
            : keys(def.keys),
              record_length(def.record_length),
              slot((std::max<std::size_t>(def.record_length, 1) + line - 1) / line * line),
              chunk_rows(std::max<std::size_t>(1, chunk_bytes / slot)),
              paths(def.keys.size()) {}
        std::vector<KeyPath> keys;
        std::size_t record_length;
        std::size_t slot;
        std::size_t chunk_rows;
        std::vector<PathIndex> paths;
        struct Chunk {
            void operator()(char* p) const { ::operator delete[](p, std::align_val_t{line}); }
        };
        std::vector<std::unique_ptr<char[], Chunk>> chunks;
        std::vector<bool> alive;  // by id - 1: false once an abort took the row away
        int64_t count = 0;

        char* record(int64_t id) const {
            const auto n = static_cast<std::size_t>(id - 1);
            return chunks[n / chunk_rows].get() + (n % chunk_rows) * slot;
        }
        char* live_record(int64_t id) const {
            if (id < 1 || id > count || !alive[static_cast<std::size_t>(id - 1)]) return nullptr;
            return record(id);
        }
        int64_t add(std::string_view bytes) {
            const auto n = static_cast<std::size_t>(count);
            if (n % chunk_rows == 0)
                chunks.emplace_back(static_cast<char*>(::operator new[](chunk_rows* slot, std::align_val_t{line})));
            ++count;
            alive.push_back(true);
            std::memcpy(record(count), bytes.data(), record_length);
            return count;
        }
        void reindex(int64_t id, std::string_view from, std::string_view to) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                std::string old_key = make_key(keys[i], from), new_key = make_key(keys[i], to);
                if (old_key == new_key) continue;
                paths[i].remove(old_key, id);
                paths[i].add(std::move(new_key), Hit{id, record(id)});
            }
        }
    };
    struct Undo {
        FileId file;
        int64_t id;
        std::optional<std::string> old_record;  // none: the row was inserted
    };

    std::vector<std::unique_ptr<Table>> tables_;
    std::optional<std::vector<Undo>> undo_;
};

}  // namespace

std::unique_ptr<Store> open_memory_store() { return std::make_unique<Store>(std::make_unique<MemoryBackend>()); }

}  // namespace zivuder::suite
