// The stand-in suite's store: ordered, keyed record files with the record
// manager's operations and status numbers, over one of two backends.
//
// A file has a fixed record length and numbered key paths; a key path is a list
// of byte ranges of the record, concatenated in order, compared as bytes. A
// unique path refuses a second record with the same key (status 5); records that
// tie on a non-unique path come in insertion order. Each file keeps one position:
// the record of its last successful get, along that get's path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/field.h"
#include "suite/suite_api.h"

namespace zivuder::suite {

// Record manager status numbers the store answers.
namespace btr {
inline constexpr int success = 0;
inline constexpr int invalid_operation = 1;
inline constexpr int io_error = 2;     // the backend failed underneath
inline constexpr int invalid_key = 3;  // also: file not open (unknown file, closed integration file)
inline constexpr int not_found = 4;
inline constexpr int duplicate_key = 5;
inline constexpr int invalid_key_number = 6;
inline constexpr int invalid_positioning = 8;  // get next / update with no record read
inline constexpr int end_of_file = 9;
inline constexpr int file_not_found = 12;      // open of a path the suite does not keep
inline constexpr int data_length = 22;         // record of the wrong length
inline constexpr int transaction_active = 37;  // begin while one is open
inline constexpr int transaction_error = 39;   // end or abort with no transaction
inline constexpr int record_locked = 84;       // answered only through a fault
}  // namespace btr

// A key path: byte ranges of the record, concatenated in order.
struct KeyPath {
    std::vector<Field> segments;
    bool unique = false;
    std::size_t length() const;
};

struct FileDef {
    std::string name;
    std::size_t record_length = 0;
    std::vector<KeyPath> keys;  // index = key path number
};

std::string make_key(const KeyPath& path, std::string_view record);

// What a backend keeps: rows with a stable id (insertion order) and, per key
// path, the rows ordered by (key, id). The store puts the record manager's rules
// on top (status numbers, positions, unique keys, one transaction).
struct Row {
    int64_t id = 0;
    std::string record;
};
enum class Seek {
    equal,        // first row whose key equals
    at_or_after,  // first row whose key is greater or equal
    after,        // first row after (key, id)
};
class SUITE_API Backend {
public:
    virtual ~Backend();
    virtual const char* name() const = 0;
    virtual void create(const FileDef& def) = 0;
    virtual std::optional<Row> seek(const FileDef& def, std::size_t path, std::string_view key, int64_t id,
                                    Seek how) = 0;
    // True when another row than except_id holds the key on the path.
    virtual bool key_taken(const FileDef& def, std::size_t path, std::string_view key, int64_t except_id) = 0;
    virtual int64_t insert(const FileDef& def, std::string_view record) = 0;
    // False when the row no longer exists (an abort took it away).
    virtual bool replace(const FileDef& def, int64_t id, std::string_view record) = 0;
    virtual std::vector<std::string> all(const FileDef& def) = 0;  // key path 0 order
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

class SUITE_API Store {
public:
    explicit Store(std::unique_ptr<Backend> backend);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const char* backend_name() const { return backend_->name(); }

    // Creates the file if it does not exist yet; a second define is a no-op.
    void define(const FileDef& def);
    bool has_file(std::string_view file) const { return find_def(file) != nullptr; }
    const FileDef& def(std::string_view file) const;  // throws std::out_of_range for an unknown file

    // The found record is copied into `record` (resized to the record length).
    // A key of another length than the path's is cut or padded with spaces.
    int get_equal(std::string_view file, int key_number, std::string_view key, std::string& record);
    int get_greater_or_equal(std::string_view file, int key_number, std::string_view key, std::string& record);
    // Next record along the key path of the last get on this file.
    int get_next(std::string_view file, std::string& record);
    int insert(std::string_view file, std::string_view record);
    // Replaces the record last read on this file; the position follows it.
    int update(std::string_view file, std::string_view record);
    // Forgets the file's position.
    void close(std::string_view file);

    // One transaction over the whole store. Abort undoes every write since
    // begin and forgets every position.
    int begin();
    int end();
    int abort();
    bool in_transaction() const { return in_transaction_; }

    // For tests and the seeder: every record of the file in key path 0 order.
    std::vector<std::string> all(std::string_view file);

private:
    struct Position {
        std::size_t path = 0;
        std::string key;
        int64_t id = 0;
    };
    const FileDef* find_def(std::string_view file) const;
    int get(std::string_view file, int key_number, std::string_view key, Seek how, std::string& record);
    int check_unique(const FileDef& def, std::string_view record, int64_t except_id);

    std::unique_ptr<Backend> backend_;
    std::vector<FileDef> defs_;
    std::map<std::string, Position, std::less<>> positions_;
    bool in_transaction_ = false;
};

// path: a file name, or ":memory:" for an in-memory SQLite database. Throws
// std::runtime_error when the database cannot be opened, or when SQLite is not
// built in (sqlite_available()).
SUITE_API std::unique_ptr<Store> open_sqlite_store(const std::string& path);
SUITE_API std::unique_ptr<Store> open_memory_store();
SUITE_API bool sqlite_available();

}  // namespace zivuder::suite
