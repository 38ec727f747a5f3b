// The stand-in suite's store: ordered, keyed record files with the record
// manager's operations and status numbers, over one of two backends.
//
// A file has a fixed record length and numbered key paths; a key path is a list
// of byte ranges of the record, concatenated in order, compared as bytes. A
// unique path refuses a second record with the same key (status 5); records that
// tie on a non-unique path come in insertion order. Each file keeps one position:
// the record of its last successful get, along that get's path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shared/layout/field.h"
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

// A file of the store, by the order of its definition: the routines look a
// file up by name once per call and work on it by id.
using FileId = std::size_t;

// What a backend keeps: rows with a stable id (insertion order) and, per key
// path, the rows ordered by (key, id). The store puts the record manager's rules
// on top (status numbers, positions, unique keys, one transaction).
//
// A row a backend hands out is a view of its own copy: valid until the
// backend's next call.
struct RowView {
    int64_t id = 0;
    std::string_view record;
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
    // Files are created in the order of their ids: 0, 1, 2...
    virtual void create(FileId file, const FileDef& def) = 0;
    // False when no row answers; `row` is then left as it was.
    virtual bool seek(FileId file, std::size_t path, std::string_view key, int64_t id, Seek how, RowView& row) = 0;
    // True when another row than except_id holds the key on the path.
    virtual bool key_taken(FileId file, std::size_t path, std::string_view key, int64_t except_id) = 0;
    virtual int64_t insert(FileId file, std::string_view record) = 0;
    // False when the row no longer exists (an abort took it away).
    virtual bool replace(FileId file, int64_t id, std::string_view record) = 0;
    virtual std::vector<std::string> all(FileId file) = 0;  // key path 0 order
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
    // Tells this store from every other the process has made (never 0).
    uint64_t serial() const { return serial_; }

    // Creates the file if it does not exist yet; a second define is a no-op.
    void define(const FileDef& def);
    bool has_file(std::string_view file) const { return find_id(file).has_value(); }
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

    // The same by file id, for the routines: `found` views the store's copy of
    // the record, valid until the store's next call.
    FileId id(std::string_view file) const;  // throws std::out_of_range for an unknown file
    const FileDef& def(FileId file) const { return files_[file].def; }
    int get(FileId file, int key_number, std::string_view key, Seek how, std::string_view& found);
    int get_next(FileId file, std::string_view& found);
    int insert(FileId file, std::string_view record);
    int update(FileId file, std::string_view record);
    void close(FileId file) { files_[file].positioned = false; }
    // The record's key on the path: a view of the record when the path is one
    // byte range, else built in `scratch`.
    std::string_view key_of(FileId file, std::size_t path, std::string_view record, std::string& scratch) const {
        if (const auto& span = files_[file].spans[path]) return record.substr(span->offset, span->length);
        return built_key(file, path, record, scratch);
    }

    // One transaction over the whole store. Abort undoes every write since
    // begin and forgets every position.
    int begin();
    int end();
    int abort();
    bool in_transaction() const { return in_transaction_; }

    // For tests and the seeder: every record of the file in key path 0 order.
    std::vector<std::string> all(std::string_view file);

private:
    struct File {
        FileDef def;
        std::vector<std::optional<Field>> spans;  // per path: its one byte range, when it is one
        // The position: the record of the last successful get, along its path.
        bool positioned = false;
        std::size_t path = 0;
        std::string key;
        int64_t id = 0;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::optional<FileId> find_id(std::string_view file) const;
    int check_unique(FileId file, std::string_view record, int64_t except_id);
    std::string_view built_key(FileId file, std::size_t path, std::string_view record, std::string& scratch) const;
    void position(File& f, std::size_t path, int64_t id, std::string_view key) {
        f.positioned = true;
        f.path = path;
        f.key.assign(key);
        f.id = id;
    }

    std::unique_ptr<Backend> backend_;
    uint64_t serial_;
    std::vector<File> files_;
    std::unordered_map<std::string, FileId, NameHash, std::equal_to<>> ids_;
    // The routines name their files by constants: where each name was last
    // found, by the address of its characters (checked against the name).
    struct NameSlot {
        const char* name = nullptr;
        FileId id = 0;
    };
    mutable std::array<NameSlot, 64> name_cache_{};
    std::string key_scratch_, fit_scratch_;
    bool in_transaction_ = false;
};

// path: a file name, or ":memory:" for an in-memory SQLite database. Throws
// std::runtime_error when the database cannot be opened, or when SQLite is not
// built in (sqlite_available()).
SUITE_API std::unique_ptr<Store> open_sqlite_store(const std::string& path);
SUITE_API std::unique_ptr<Store> open_memory_store();
SUITE_API bool sqlite_available();

}  // namespace zivuder::suite
