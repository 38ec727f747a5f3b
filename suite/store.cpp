#include "suite/store.h"

#include <stdexcept>

namespace zivuder::suite {

std::size_t KeyPath::length() const {
    std::size_t n = 0;
    for (const Field& f : segments) n += f.length;
    return n;
}

std::string make_key(const KeyPath& path, std::string_view record) {
    std::string key;
    key.reserve(path.length());
    for (const Field& f : path.segments) key.append(record.substr(f.offset, f.length));
    return key;
}

Backend::~Backend() = default;

Store::Store(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
Store::~Store() = default;

void Store::define(const FileDef& def) {
    if (find_def(def.name)) return;
    for (const KeyPath& path : def.keys)
        for (const Field& f : path.segments)
            if (f.end() > def.record_length) throw std::invalid_argument("key path outside the record of " + def.name);
    backend_->create(def);
    defs_.push_back(def);
}

const FileDef* Store::find_def(std::string_view file) const {
    for (const FileDef& d : defs_)
        if (d.name == file) return &d;
    return nullptr;
}

const FileDef& Store::def(std::string_view file) const {
    if (const FileDef* d = find_def(file)) return *d;
    throw std::out_of_range("no suite file " + std::string(file));
}

int Store::get(std::string_view file, int key_number, std::string_view key, Seek how, std::string& record) {
    const FileDef* def = find_def(file);
    if (!def) return btr::invalid_key;
    if (key_number < 0 || static_cast<std::size_t>(key_number) >= def->keys.size()) return btr::invalid_key_number;
    const auto path = static_cast<std::size_t>(key_number);
    std::string k(key.substr(0, def->keys[path].length()));
    k.resize(def->keys[path].length(), ' ');
    close(file);  // a failed get leaves no position
    const std::optional<Row> row = backend_->seek(*def, path, k, 0, how);
    if (!row) return how == Seek::equal ? btr::not_found : btr::end_of_file;
    record = row->record;
    positions_[std::string(file)] = Position{path, make_key(def->keys[path], row->record), row->id};
    return btr::success;
}

int Store::get_equal(std::string_view file, int key_number, std::string_view key, std::string& record) {
    return get(file, key_number, key, Seek::equal, record);
}

int Store::get_greater_or_equal(std::string_view file, int key_number, std::string_view key, std::string& record) {
    return get(file, key_number, key, Seek::at_or_after, record);
}

int Store::get_next(std::string_view file, std::string& record) {
    const FileDef* def = find_def(file);
    if (!def) return btr::invalid_key;
    const auto pos = positions_.find(file);
    if (pos == positions_.end()) return btr::invalid_positioning;
    Position& p = pos->second;
    const std::optional<Row> row = backend_->seek(*def, p.path, p.key, p.id, Seek::after);
    if (!row) return btr::end_of_file;  // the position stays on the last record
    record = row->record;
    p.key = make_key(def->keys[p.path], row->record);
    p.id = row->id;
    return btr::success;
}

int Store::check_unique(const FileDef& def, std::string_view record, int64_t except_id) {
    for (std::size_t i = 0; i < def.keys.size(); ++i)
        if (def.keys[i].unique && backend_->key_taken(def, i, make_key(def.keys[i], record), except_id))
            return btr::duplicate_key;
    return btr::success;
}

int Store::insert(std::string_view file, std::string_view record) {
    const FileDef* def = find_def(file);
    if (!def) return btr::invalid_key;
    if (record.size() != def->record_length) return btr::data_length;
    if (const int s = check_unique(*def, record, 0); s != btr::success) return s;
    backend_->insert(*def, record);
    return btr::success;
}

int Store::update(std::string_view file, std::string_view record) {
    const FileDef* def = find_def(file);
    if (!def) return btr::invalid_key;
    if (record.size() != def->record_length) return btr::data_length;
    const auto pos = positions_.find(file);
    if (pos == positions_.end()) return btr::invalid_positioning;
    if (const int s = check_unique(*def, record, pos->second.id); s != btr::success) return s;
    if (!backend_->replace(*def, pos->second.id, record)) {
        positions_.erase(pos);
        return btr::invalid_positioning;
    }
    pos->second.key = make_key(def->keys[pos->second.path], record);
    return btr::success;
}

void Store::close(std::string_view file) {
    if (const auto pos = positions_.find(file); pos != positions_.end()) positions_.erase(pos);
}

int Store::begin() {
    if (in_transaction_) return btr::transaction_active;
    backend_->begin();
    in_transaction_ = true;
    return btr::success;
}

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
    positions_.clear();
    return btr::success;
}

std::vector<std::string> Store::all(std::string_view file) { return backend_->all(def(file)); }

}  // namespace zivuder::suite
