#include "shared/scan.h"

#include <stdexcept>
#include <string_view>

namespace zivuder {

ScanGuard::ScanGuard(std::initializer_list<Field> path) {
    if (path.size() > kMaxParts) throw std::logic_error("scan key of too many parts");
    for (const Field& f : path) path_[parts_++] = f;
}

ScanGuard::ScanGuard(std::initializer_list<Field> path, RecordKey identity) : ScanGuard(path) {
    identity_ = identity.field;
}

bool ScanGuard::advances(const Bytes& record) {
    if (++reads_ > kMaxReads) return false;
    key_.clear();
    for (std::size_t i = 0; i < parts_; ++i) key_.append(record.text(path_[i]));
    const std::string_view identity =
        identity_ ? record.text(*identity_) : std::string_view(record.data(), record.size());
    // Keys compare as unsigned bytes, as the record manager orders them.
    if (reads_ > 1 && (key_ < last_key_ || (key_ == last_key_ && identity == last_identity_))) return false;
    last_key_.swap(key_);
    last_identity_.assign(identity);
    return true;
}

}  // namespace zivuder
