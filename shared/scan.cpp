/*
 * Takes a scan's records one by one, comparing the joined key parts and whole bytes of each with
 * those of the last accepted one.
 */
#include "shared/scan.h"

#include <stdexcept>
#include <string_view>

namespace zivuder {

ScanGuard::ScanGuard(std::initializer_list<Field> key) {
    if (key.size() > kMaxParts) throw std::logic_error("scan key of too many parts");
    for (const Field& f : key) key_[parts_++] = f;
}

bool ScanGuard::advances(const Bytes& record) {
    if (++reads_ > kMaxReads) return false;
    std::string key;
    for (std::size_t i = 0; i < parts_; ++i) key.append(record.text(key_[i]));
    // An equal key passes when some other byte differs, so different records may share a key.
    const std::string_view bytes(record.data(), record.size());
    // Keys compare as unsigned bytes, as the record manager orders them.
    if (reads_ > 1 && (key < last_key_ || (key == last_key_ && bytes == last_record_))) return false;
    last_key_ = std::move(key);
    last_record_.assign(bytes);
    return true;
}

}  // namespace zivuder
