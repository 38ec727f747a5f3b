/*
 * Turns record operations into backend calls and answers each with a status number. A name
 * resolves to an index into files_, and the by-name calls forward to the by-id ones with it. Reads
 * go through the backend's seek and leave a position (path, key, row id) in the File, which
 * get_next and update then depend on, so a successful get must come first. Writes check length and
 * unique keys before the backend changes anything. The scratch strings, name cache and transaction
 * flag are shared by all calls on one store.
 */
#include "suite/store.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace zivuder::suite {

std::size_t KeyPath::length() const {
    std::size_t n = 0;
    for (const Field& f : segments) n += f.length;
    return n;
}

// Returns an owned string, so the key outlives the record view, unlike the view from
// Store::key_of. A segment starting beyond the record's end makes substr throw.
std::string make_key(const KeyPath& path, std::string_view record) {
    std::string key;
    key.reserve(path.length());
    for (const Field& f : path.segments) key.append(record.substr(f.offset, f.length));
    return key;
}

Backend::~Backend() = default;

namespace {
// Pre-increment in the constructor makes the first serial 1, and the atomic keeps serials distinct
// when threads create stores at once.
std::atomic<uint64_t> store_serials{0};
}

Store::Store(std::unique_ptr<Backend> backend) : backend_(std::move(backend)), serial_(++store_serials) {}
Store::~Store() = default;

// Everything that can be rejected is checked on a local File first, so a bad key path throws with
// neither the backend nor the name map changed.
void Store::define(const FileDef& def) {
    if (find_id(def.name)) return;
    File file;
    file.def = def;
    for (const KeyPath& path : def.keys) {
        for (const Field& f : path.segments)
            if (f.end() > def.record_length) throw std::invalid_argument("key path outside the record of " + def.name);
        // Segments that follow each other make one range: its key is a view of the record.
        std::optional<Field> span;
        // Segments at offset 0 length 4 and offset 4 length 2 merge into offset 0 length 6. Were
        // the second at offset 6, the gap would reset the span and end the loop, and key_of would
        // build the key instead.
        if (!path.segments.empty()) {
            span = path.segments.front();
            for (std::size_t i = 1; span && i < path.segments.size(); ++i) {
                if (path.segments[i].offset != span->end())
                    span.reset();
                else
                    span->length += path.segments[i].length;
            }
        }
        file.spans.push_back(span);
    }
    // The id is the index the File is about to take, and the backend must receive ids in this same
    // sequence.
    const FileId id = files_.size();
    backend_->create(id, def);
    files_.push_back(std::move(file));
    ids_.emplace(def.name, id);
}

std::optional<FileId> Store::find_id(std::string_view file) const {
    // Dropping four address bits and taking the rest modulo 64 gives names 1024 bytes apart the
    // same slot; a collision only costs a map lookup. Comparing the text as well as the address
    // matters because a buffer can be reused for another name.
    NameSlot& slot = name_cache_[(reinterpret_cast<std::uintptr_t>(file.data()) >> 4) % name_cache_.size()];
    if (slot.name == file.data() && slot.id < files_.size() && files_[slot.id].def.name == file) return slot.id;
    const auto it = ids_.find(file);
    if (it == ids_.end()) return std::nullopt;
    slot = NameSlot{file.data(), it->second};
    return it->second;
}

FileId Store::id(std::string_view file) const {
    if (const std::optional<FileId> f = find_id(file)) return *f;
    throw std::out_of_range("no suite file " + std::string(file));
}

const FileDef& Store::def(std::string_view file) const { return files_[id(file)].def; }

// The result views scratch, so it lasts only until the caller's next use of that string.
std::string_view Store::built_key(FileId file, std::size_t path, std::string_view record, std::string& scratch) const {
    const File& f = files_[file];
    scratch.clear();
    for (const Field& s : f.def.keys[path].segments) scratch.append(record.substr(s.offset, s.length));
    return scratch;
}

int Store::get(FileId file, int key_number, std::string_view key, Seek how, std::string_view& found) {
    File& f = files_[file];
    f.positioned = false;  // a failed get leaves no position
    if (key_number < 0 || static_cast<std::size_t>(key_number) >= f.def.keys.size()) return btr::invalid_key_number;
    const auto path = static_cast<std::size_t>(key_number);
    const std::size_t length = f.def.keys[path].length();
    // On a four-byte path "AB" is sought as "AB" plus two spaces, and "ABCDE" as "ABCD".
    if (key.size() != length) {
        fit_scratch_.assign(key.substr(0, length));
        fit_scratch_.resize(length, ' ');
        key = fit_scratch_;
    }
    RowView row;
    if (!backend_->seek(file, path, key, 0, how, row)) return how == Seek::equal ? btr::not_found : btr::end_of_file;
    // An equal seek already has the row's key in hand; any other seek may land on a different key,
    // which must be taken from the row.
    position(f, path, row.id, how == Seek::equal ? key : key_of(file, path, row.record, key_scratch_));
    found = row.record;
    return btr::success;
}

// Resuming from key and id together keeps ties apart: with rows (A,1), (A,2), (B,3), the step
// after (A,1) is (A,2), not B.
int Store::get_next(FileId file, std::string_view& found) {
    File& f = files_[file];
    if (!f.positioned) return btr::invalid_positioning;
    RowView row;
    if (!backend_->seek(file, f.path, f.key, f.id, Seek::after, row)) return btr::end_of_file;  // the position stays
    position(f, f.path, row.id, key_of(file, f.path, row.record, key_scratch_));
    found = row.record;
    return btr::success;
}

// Stops at the first path that clashes. An insert passes 0 as except_id, while an update passes
// its own row's id so that an unchanged unique key does not clash with itself.
int Store::check_unique(FileId file, std::string_view record, int64_t except_id) {
    const FileDef& def = files_[file].def;
    for (std::size_t i = 0; i < def.keys.size(); ++i)
        if (def.keys[i].unique && backend_->key_taken(file, i, key_of(file, i, record, key_scratch_), except_id))
            return btr::duplicate_key;
    return btr::success;
}

int Store::insert(FileId file, std::string_view record) {
    if (record.size() != files_[file].def.record_length) return btr::data_length;
    if (const int s = check_unique(file, record, 0); s != btr::success) return s;
    backend_->insert(file, record);
    return btr::success;
}

int Store::update(FileId file, std::string_view record) {
    File& f = files_[file];
    if (record.size() != f.def.record_length) return btr::data_length;
    if (!f.positioned) return btr::invalid_positioning;
    if (const int s = check_unique(file, record, f.id); s != btr::success) return s;
    if (!backend_->replace(file, f.id, record)) {
        f.positioned = false;
        return btr::invalid_positioning;
    }
    // The saved key must match the rewritten row: if its key on this path went from A to M, the
    // next get_next continues after M.
    f.key.assign(key_of(file, f.path, record, key_scratch_));
    return btr::success;
}

// ---- by name -------------------------------------------------------------------

namespace {
int copied(int status, std::string_view found, std::string& record) {
    if (status == btr::success) record.assign(found);
    return status;
}
}  // namespace

// An unknown name answers a status here instead of throwing as id() does.
int Store::get_equal(std::string_view file, int key_number, std::string_view key, std::string& record) {
    const std::optional<FileId> f = find_id(file);
    std::string_view found;
    return f ? copied(get(*f, key_number, key, Seek::equal, found), found, record) : btr::invalid_key;
}

int Store::get_greater_or_equal(std::string_view file, int key_number, std::string_view key, std::string& record) {
    const std::optional<FileId> f = find_id(file);
    std::string_view found;
    return f ? copied(get(*f, key_number, key, Seek::at_or_after, found), found, record) : btr::invalid_key;
}

int Store::get_next(std::string_view file, std::string& record) {
    const std::optional<FileId> f = find_id(file);
    std::string_view found;
    return f ? copied(get_next(*f, found), found, record) : btr::invalid_key;
}

int Store::insert(std::string_view file, std::string_view record) {
    const std::optional<FileId> f = find_id(file);
    return f ? insert(*f, record) : btr::invalid_key;
}

int Store::update(std::string_view file, std::string_view record) {
    const std::optional<FileId> f = find_id(file);
    return f ? update(*f, record) : btr::invalid_key;
}

void Store::close(std::string_view file) {
    if (const std::optional<FileId> f = find_id(file)) close(*f);
}

// ---- transactions ----------------------------------------------------------------

int Store::begin() {
    // Refused before the backend is reached, since a second begin there would make the memory
    // backend drop its undo list. The flag is set only after the backend's begin returns, so a
    // throw leaves it false.
    if (in_transaction_) return btr::transaction_active;
    backend_->begin();
    in_transaction_ = true;
    return btr::success;
}

// Positions survive a commit, unlike an abort.
int Store::end() {
    if (!in_transaction_) return btr::transaction_error;
    backend_->commit();
    in_transaction_ = false;
    return btr::success;
}

int Store::abort() {
    if (!in_transaction_) return btr::transaction_error;
    backend_->rollback();
    in_transaction_ = false;
    // A position may name a record the abort took away.
    for (File& f : files_) f.positioned = false;
    return btr::success;
}

std::vector<std::string> Store::all(std::string_view file) { return backend_->all(id(file)); }

}  // namespace zivuder::suite
