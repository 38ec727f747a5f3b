// In-memory backend: ordered maps per key path. Serves where SQLite is not
// built in (the Win32 build) and when VORNSUITE_DB says "memory".
#include <limits>
#include <set>
#include <utility>

#include "suite/store.h"

namespace zivuder::suite {
namespace {

class MemoryBackend final : public Backend {
public:
    const char* name() const override { return "memory"; }

    void create(const FileDef& def) override {
        Table& t = tables_[def.name];
        t.keys = def.keys;
        t.paths.resize(def.keys.size());
    }

    std::optional<Row> seek(const FileDef& def, std::size_t path, std::string_view key, int64_t id, Seek how) override {
        const Table& t = table(def);
        const auto& index = t.paths[path];
        const Entry probe{std::string(key), how == Seek::after ? id : std::numeric_limits<int64_t>::min()};
        const auto it = how == Seek::after ? index.upper_bound(probe) : index.lower_bound(probe);
        if (it == index.end() || (how == Seek::equal && it->first != key)) return std::nullopt;
        return Row{it->second, t.rows.at(it->second)};
    }

    bool key_taken(const FileDef& def, std::size_t path, std::string_view key, int64_t except_id) override {
        const auto& index = table(def).paths[path];
        for (auto it = index.lower_bound(Entry{std::string(key), std::numeric_limits<int64_t>::min()});
             it != index.end() && it->first == key; ++it)
            if (it->second != except_id) return true;
        return false;
    }

    int64_t insert(const FileDef& def, std::string_view record) override {
        Table& t = table(def);
        const int64_t id = t.next_id++;
        t.rows.emplace(id, std::string(record));
        for (std::size_t i = 0; i < def.keys.size(); ++i) t.paths[i].emplace(make_key(def.keys[i], record), id);
        if (undo_) undo_->push_back(Undo{def.name, id, std::nullopt});
        return id;
    }

    bool replace(const FileDef& def, int64_t id, std::string_view record) override {
        Table& t = table(def);
        const auto row = t.rows.find(id);
        if (row == t.rows.end()) return false;
        if (undo_) undo_->push_back(Undo{def.name, id, row->second});
        reindex(t, id, row->second, record);
        row->second.assign(record);
        return true;
    }

    std::vector<std::string> all(const FileDef& def) override {
        const Table& t = table(def);
        std::vector<std::string> out;
        if (t.paths.empty()) {
            for (const auto& [id, record] : t.rows) out.push_back(record);
        } else {
            for (const auto& [key, id] : t.paths[0]) out.push_back(t.rows.at(id));
        }
        return out;
    }

    // A transaction keeps what undoes each write; an abort plays it backwards.
    void begin() override { undo_.emplace(); }
    void commit() override { undo_.reset(); }
    void rollback() override {
        if (!undo_) return;
        for (auto u = undo_->rbegin(); u != undo_->rend(); ++u) {
            Table& t = tables_.at(u->table);
            auto row = t.rows.find(u->id);
            if (row == t.rows.end()) continue;
            if (u->old_record) {
                reindex(t, u->id, row->second, *u->old_record);
                row->second = std::move(*u->old_record);
            } else {
                for (std::size_t i = 0; i < t.keys.size(); ++i)
                    t.paths[i].erase(Entry{make_key(t.keys[i], row->second), u->id});
                t.rows.erase(row);
            }
        }
        undo_.reset();
    }

private:
    using Entry = std::pair<std::string, int64_t>;
    struct Table {
        std::vector<KeyPath> keys;
        std::map<int64_t, std::string> rows;
        std::vector<std::set<Entry, std::less<>>> paths;
        int64_t next_id = 1;
    };
    struct Undo {
        std::string table;
        int64_t id;
        std::optional<std::string> old_record;  // none: the row was inserted
    };
    Table& table(const FileDef& def) { return tables_.at(def.name); }
    static void reindex(Table& t, int64_t id, const std::string& from, std::string_view to) {
        for (std::size_t i = 0; i < t.keys.size(); ++i) {
            t.paths[i].erase(Entry{make_key(t.keys[i], from), id});
            t.paths[i].emplace(make_key(t.keys[i], to), id);
        }
    }

    std::map<std::string, Table, std::less<>> tables_;
    std::optional<std::vector<Undo>> undo_;
};

}  // namespace

std::unique_ptr<Store> open_memory_store() { return std::make_unique<Store>(std::make_unique<MemoryBackend>()); }

}  // namespace zivuder::suite
