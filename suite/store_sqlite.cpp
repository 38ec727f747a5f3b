// SQLite backend: one table per suite file, readable with the sqlite3 shell.
//
//   CREATE TABLE "journal" (id INTEGER PRIMARY KEY, record BLOB, key0 BLOB, key1 BLOB, ...)
//
// id is the insertion order (it breaks ties on non-unique paths), record holds
// the record's bytes, keyN the bytes of key path N; an index on (keyN, id)
// serves each path. Blobs compare as bytes, as the record manager's keys do.
#include <stdexcept>

#include "suite/store.h"

#if defined(VORNSUITE_SQLITE)
#include <sqlite3.h>

#include <array>
#include <vector>

namespace zivuder::suite {
namespace {

// Quotes a name as an SQL identifier. A double quote inside it is doubled, so a"b becomes "a""b"
// and can't end the identifier early.
std::string quoted(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

std::string key_column(std::size_t path) { return "key" + std::to_string(path); }

// Owns the connection and all its prepared statements. create() builds a file's statements once,
// and the other calls pick them by FileId, bind, step and reset. Each call resets its statement
// before returning, so the next one can bind it again and no read stays open on the database.
class SqliteBackend final : public Backend {
public:
    explicit SqliteBackend(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            // SQLite can hand back a handle even when the open fails. The message belongs to that
            // handle, so it is copied before the close.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open suite database " + path + ": " + why);
        }
    }
    ~SqliteBackend() override {
        // Statements go before the connection, because sqlite3_close refuses to close while any
        // are outstanding. Finalizing a null pointer does nothing, which covers transaction
        // statements never used.
        for (Table& t : tables_)
            for (sqlite3_stmt* stmt : t.statements()) sqlite3_finalize(stmt);
        for (sqlite3_stmt* stmt : {begin_, commit_, rollback_}) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    // Two copies would finalize the same statements and close the same handle twice.
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    const char* name() const override { return "sqlite"; }

    void create(FileId file, const FileDef& def) override {
        // A FileId is the index into tables_, so files must arrive as 0, 1, 2 and so on.
        if (file != tables_.size()) throw std::logic_error("suite database: files out of order");
        const std::string table = quoted(def.name);
        std::string sql = "CREATE TABLE IF NOT EXISTS " + table + " (id INTEGER PRIMARY KEY, record BLOB NOT NULL";
        for (std::size_t i = 0; i < def.keys.size(); ++i) sql += ", " + key_column(i) + " BLOB NOT NULL";
        sql += ")";
        // The table must exist before the statements below are prepared, since preparing resolves
        // its columns. An existing table is left with its rows, which is how data survives a
        // restart.
        exec(sql);
        for (std::size_t i = 0; i < def.keys.size(); ++i)
            exec("CREATE INDEX IF NOT EXISTS " + quoted(def.name + "_" + key_column(i)) + " ON " + table + " (" +
                 key_column(i) + ", id)");

        // Every statement the file needs, prepared once.
        Table t{def.keys, {}, {}, nullptr, nullptr, nullptr};
        for (std::size_t i = 0; i < def.keys.size(); ++i) {
            const std::string k = key_column(i);
            const std::string select = "SELECT id, record FROM " + table + " WHERE ";
            const std::string order = " ORDER BY " + k + ", id LIMIT 1";
            // The order is that of the Seek values, which index this array: equal, at or after,
            // strictly after. The third continues from a position. With rows (A,5), (A,7), (B,1),
            // after (A,5) comes (A,7), then (B,1), so duplicates are visited in insertion order
            // and none is skipped.
            t.seek.push_back({prepare(select + k + " = ?1" + order), prepare(select + k + " >= ?1" + order),
                              prepare(select + "(" + k + " > ?1 OR (" + k + " = ?1 AND id > ?2))" + order)});
            t.key_taken.push_back(prepare("SELECT 1 FROM " + table + " WHERE " + k + " = ?1 AND id <> ?2 LIMIT 1"));
        }
        // Parameter 1 is the record and parameter i + 2 is key i, the numbering bind_record relies
        // on. With two keys the insert ends in (record, key0, key1) VALUES (?1, ?2, ?3).
        std::string insert = "INSERT INTO " + table + " (record", values = ") VALUES (?1";
        std::string replace = "UPDATE " + table + " SET record = ?1";
        for (std::size_t i = 0; i < def.keys.size(); ++i) {
            insert += ", " + key_column(i);
            values += ", ?" + std::to_string(i + 2);
            replace += ", " + key_column(i) + " = ?" + std::to_string(i + 2);
        }
        t.insert = prepare(insert + values + ")");
        // The id takes the first number after the keys: ?4 with two keys. replace() computes the
        // same number.
        t.replace = prepare(replace + " WHERE id = ?" + std::to_string(def.keys.size() + 2));
        // Rows come in the order of path 0, or in insertion order for a file without keys.
        t.all = prepare("SELECT record FROM " + table + " ORDER BY " +
                        (def.keys.empty() ? std::string() : key_column(0) + ", ") + "id");
        tables_.push_back(std::move(t));
    }

    // Finds one row and leaves the caller's row untouched when there is none. The view handed out
    // points into row_, so it holds only until the next seek that finds a row, on any file.
    bool seek(FileId file, std::size_t path, std::string_view key, int64_t id, Seek how, RowView& row) override {
        sqlite3_stmt* s = tables_[file].seek[path][static_cast<std::size_t>(how)];
        bind(s, 1, key);
        // Only the third statement has a second parameter.
        if (how == Seek::after) sqlite3_bind_int64(s, 2, id);
        const bool found = step(s) == SQLITE_ROW;
        if (found) {
            // The column's bytes belong to the statement and are gone after the reset, so they are
            // copied first.
            row_.assign(column(s, 1));
            row = RowView{sqlite3_column_int64(s, 0), row_};
        }
        sqlite3_reset(s);
        return found;
    }

    // Excluding except_id keeps a record from clashing with itself when it is rewritten under an
    // unchanged key.
    bool key_taken(FileId file, std::size_t path, std::string_view key, int64_t except_id) override {
        sqlite3_stmt* s = tables_[file].key_taken[path];
        bind(s, 1, key);
        sqlite3_bind_int64(s, 2, except_id);
        const bool taken = step(s) == SQLITE_ROW;
        sqlite3_reset(s);
        return taken;
    }

    int64_t insert(FileId file, std::string_view record) override {
        const Table& t = tables_[file];
        bind_record(t.insert, t.keys, record);
        finish(t.insert);
        // id is an INTEGER PRIMARY KEY and thus the rowid, so this is the new row's id.
        return sqlite3_last_insert_rowid(db_);
    }

    bool replace(FileId file, int64_t id, std::string_view record) override {
        const Table& t = tables_[file];
        bind_record(t.replace, t.keys, record);
        sqlite3_bind_int64(t.replace, static_cast<int>(t.keys.size() + 2), id);
        finish(t.replace);
        // No row with that id means zero changes, reported as false rather than thrown.
        return sqlite3_changes(db_) == 1;
    }

    std::vector<std::string> all(FileId file) override {
        sqlite3_stmt* s = tables_[file].all;
        std::vector<std::string> out;
        while (step(s) == SQLITE_ROW) out.emplace_back(column(s, 0));
        sqlite3_reset(s);
        return out;
    }

    // Real SQLite transactions: what a crash leaves is what was committed.
    void begin() override { finish(statement(begin_, "BEGIN")); }
    void commit() override { finish(statement(commit_, "COMMIT")); }
    void rollback() override { finish(statement(rollback_, "ROLLBACK")); }

private:
    struct Table {
        std::vector<KeyPath> keys;
        std::vector<std::array<sqlite3_stmt*, 3>> seek;  // per path, by Seek
        std::vector<sqlite3_stmt*> key_taken;            // per path
        sqlite3_stmt* insert;
        sqlite3_stmt* replace;
        sqlite3_stmt* all;
        std::vector<sqlite3_stmt*> statements() const {
            std::vector<sqlite3_stmt*> out{insert, replace, all};
            for (const auto& s : seek) out.insert(out.end(), s.begin(), s.end());
            out.insert(out.end(), key_taken.begin(), key_taken.end());
            return out;
        }
    };

    // sqlite3_errmsg describes the latest failure on the connection, so this must run before
    // another call replaces it.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("suite database: " + what + ": " + sqlite3_errmsg(db_));
    }
    void exec(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) fail(sql);
        return stmt;
    }
    // Prepares on first use and stores the result through the reference, so later calls reuse it.
    sqlite3_stmt* statement(sqlite3_stmt*& stmt, const char* sql) {
        if (!stmt) stmt = prepare(sql);
        return stmt;
    }
    static void bind(sqlite3_stmt* s, int index, std::string_view bytes) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a key built just for this call
        // may vanish before the step.
        sqlite3_bind_blob(s, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    // Keys are derived from the record here, for insert and replace alike, so the key columns
    // can't drift from the bytes they index.
    static void bind_record(sqlite3_stmt* s, const std::vector<KeyPath>& keys, std::string_view record) {
        bind(s, 1, record);
        for (std::size_t i = 0; i < keys.size(); ++i) bind(s, static_cast<int>(i + 2), make_key(keys[i], record));
    }
    int step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            // The reset comes before the throw so that the statement can be bound again after a
            // failure.
            sqlite3_reset(s);
            fail(sqlite3_sql(s));
        }
        return rc;
    }
    void finish(sqlite3_stmt* s) {
        step(s);
        sqlite3_reset(s);
    }
    static std::string_view column(sqlite3_stmt* s, int index) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, index));
        // SQLite returns a null pointer for a zero-length blob, which becomes an empty view.
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, index))) : std::string_view();
    }

    sqlite3* db_ = nullptr;
    // Indexed by FileId.
    std::vector<Table> tables_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::string row_;  // the last row a seek found
};

}  // namespace

bool sqlite_available() { return true; }
std::unique_ptr<Store> open_sqlite_store(const std::string& path) {
    return std::make_unique<Store>(std::make_unique<SqliteBackend>(path));
}

}  // namespace zivuder::suite

#else

namespace zivuder::suite {
bool sqlite_available() { return false; }
// Keeps callers linking in a build without SQLite. They ask sqlite_available() first, as this
// always throws.
std::unique_ptr<Store> open_sqlite_store(const std::string& path) {
    throw std::runtime_error("this suite is built without SQLite; cannot open " + path);
}
}  // namespace zivuder::suite

#endif
