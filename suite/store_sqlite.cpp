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

#include <map>

namespace zivuder::suite {
namespace {

std::string quoted(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

std::string key_column(std::size_t path) { return "key" + std::to_string(path); }

class SqliteBackend final : public Backend {
public:
    explicit SqliteBackend(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open suite database " + path + ": " + why);
        }
    }
    ~SqliteBackend() override {
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    const char* name() const override { return "sqlite"; }

    void create(const FileDef& def) override {
        std::string sql =
            "CREATE TABLE IF NOT EXISTS " + quoted(def.name) + " (id INTEGER PRIMARY KEY, record BLOB NOT NULL";
        for (std::size_t i = 0; i < def.keys.size(); ++i) sql += ", " + key_column(i) + " BLOB NOT NULL";
        sql += ")";
        exec(sql);
        for (std::size_t i = 0; i < def.keys.size(); ++i)
            exec("CREATE INDEX IF NOT EXISTS " + quoted(def.name + "_" + key_column(i)) + " ON " + quoted(def.name) +
                 " (" + key_column(i) + ", id)");
    }

    std::optional<Row> seek(const FileDef& def, std::size_t path, std::string_view key, int64_t id, Seek how) override {
        const std::string k = key_column(path);
        std::string where;
        switch (how) {
            case Seek::equal: where = k + " = ?1"; break;
            case Seek::at_or_after: where = k + " >= ?1"; break;
            case Seek::after: where = "(" + k + " > ?1 OR (" + k + " = ?1 AND id > ?2))"; break;
        }
        sqlite3_stmt* s = prepare("SELECT id, record FROM " + quoted(def.name) + " WHERE " + where + " ORDER BY " + k +
                                  ", id LIMIT 1");
        bind(s, 1, key);
        if (how == Seek::after) sqlite3_bind_int64(s, 2, id);
        std::optional<Row> row;
        if (step(s) == SQLITE_ROW) row = Row{sqlite3_column_int64(s, 0), column(s, 1)};
        sqlite3_reset(s);
        return row;
    }

    bool key_taken(const FileDef& def, std::size_t path, std::string_view key, int64_t except_id) override {
        sqlite3_stmt* s =
            prepare("SELECT 1 FROM " + quoted(def.name) + " WHERE " + key_column(path) + " = ?1 AND id <> ?2 LIMIT 1");
        bind(s, 1, key);
        sqlite3_bind_int64(s, 2, except_id);
        const bool taken = step(s) == SQLITE_ROW;
        sqlite3_reset(s);
        return taken;
    }

    int64_t insert(const FileDef& def, std::string_view record) override {
        std::string sql = "INSERT INTO " + quoted(def.name) + " (record";
        for (std::size_t i = 0; i < def.keys.size(); ++i) sql += ", " + key_column(i);
        sql += ") VALUES (?1";
        for (std::size_t i = 0; i < def.keys.size(); ++i) sql += ", ?" + std::to_string(i + 2);
        sqlite3_stmt* s = prepare(sql + ")");
        bind_record(s, def, record);
        finish(s);
        return sqlite3_last_insert_rowid(db_);
    }

    bool replace(const FileDef& def, int64_t id, std::string_view record) override {
        std::string sql = "UPDATE " + quoted(def.name) + " SET record = ?1";
        for (std::size_t i = 0; i < def.keys.size(); ++i) sql += ", " + key_column(i) + " = ?" + std::to_string(i + 2);
        sqlite3_stmt* s = prepare(sql + " WHERE id = ?" + std::to_string(def.keys.size() + 2));
        bind_record(s, def, record);
        sqlite3_bind_int64(s, static_cast<int>(def.keys.size() + 2), id);
        finish(s);
        return sqlite3_changes(db_) == 1;
    }

    std::vector<std::string> all(const FileDef& def) override {
        sqlite3_stmt* s = prepare("SELECT record FROM " + quoted(def.name) + " ORDER BY " +
                                  (def.keys.empty() ? std::string() : key_column(0) + ", ") + "id");
        std::vector<std::string> out;
        while (step(s) == SQLITE_ROW) out.push_back(column(s, 0));
        sqlite3_reset(s);
        return out;
    }

    void begin() override { exec("BEGIN"); }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("suite database: " + what + ": " + sqlite3_errmsg(db_));
    }
    void exec(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    // Statements are kept per SQL text: the routines run the same few over and over.
    sqlite3_stmt* prepare(const std::string& sql) {
        auto& stmt = statements_[sql];
        if (!stmt && sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            statements_.erase(sql);
            fail(sql);
        }
        return stmt;
    }
    static void bind(sqlite3_stmt* s, int index, std::string_view bytes) {
        sqlite3_bind_blob(s, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    static void bind_record(sqlite3_stmt* s, const FileDef& def, std::string_view record) {
        bind(s, 1, record);
        for (std::size_t i = 0; i < def.keys.size(); ++i)
            bind(s, static_cast<int>(i + 2), make_key(def.keys[i], record));
    }
    int step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            sqlite3_reset(s);
            fail(sqlite3_sql(s));
        }
        return rc;
    }
    void finish(sqlite3_stmt* s) {
        step(s);
        sqlite3_reset(s);
    }
    static std::string column(sqlite3_stmt* s, int index) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, index));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, index))) : std::string();
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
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
std::unique_ptr<Store> open_sqlite_store(const std::string& path) {
    throw std::runtime_error("this suite is built without SQLite; cannot open " + path);
}
}  // namespace zivuder::suite

#endif
