// The stand-in suite's store: ordered, keyed record files with the record
// manager's operations and status numbers, over one of two backends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/field.h"
#include "suite/suite_api.h"

namespace zivuder::suite {

// Record manager status numbers the store answers.
namespace btr {
inline constexpr int success = 0;
inline constexpr int invalid_key = 3;  // also: file not open (integration file)
inline constexpr int not_found = 4;
inline constexpr int duplicate_key = 5;
inline constexpr int invalid_positioning = 8;  // get next / update with no record read
inline constexpr int end_of_file = 9;
inline constexpr int transaction_active = 37;
inline constexpr int transaction_error = 39;  // end or abort with no transaction
inline constexpr int record_locked = 84;
}  // namespace btr

// A key path: byte ranges of the record, concatenated in order.
struct KeyPath {
    std::vector<Field> segments;
    bool unique = false;
};

struct FileDef {
    std::string name;
    std::size_t record_length = 0;
    std::vector<KeyPath> keys;  // index = key number
};

std::string make_key(const KeyPath& path, std::string_view record);

class SUITE_API Store {
public:
    virtual ~Store();
    // Creates the file if it does not exist yet; a second define is a no-op.
    virtual void define(const FileDef& def) = 0;

    // The found record is copied into `record` (resized to the record length).
    virtual int get_equal(std::string_view file, int key_number, std::string_view key, std::string& record) = 0;
    virtual int get_greater_or_equal(std::string_view file, int key_number, std::string_view key,
                                     std::string& record) = 0;
    // Next record along the key path of the last get on this file.
    virtual int get_next(std::string_view file, std::string& record) = 0;
    virtual int insert(std::string_view file, std::string_view record) = 0;
    // Replaces the record last read on this file.
    virtual int update(std::string_view file, std::string_view record) = 0;
    // Forgets the file's position.
    virtual void close(std::string_view file) = 0;

    // One transaction over the whole store.
    virtual int begin() = 0;
    virtual int end() = 0;
    virtual int abort() = 0;
    virtual bool in_transaction() const = 0;

    // For tests and the seeder: every record of the file in key-0 order.
    virtual std::vector<std::string> all(std::string_view file) = 0;
    const FileDef& def(std::string_view file) const;

protected:
    std::vector<FileDef> defs_;
    const FileDef* find_def(std::string_view file) const;
};

// path: a file name, or ":memory:" for an in-memory SQLite database.
SUITE_API std::unique_ptr<Store> open_sqlite_store(const std::string& path);
SUITE_API std::unique_ptr<Store> open_memory_store();
SUITE_API bool sqlite_available();

}  // namespace zivuder::suite
