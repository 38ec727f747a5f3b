#include "shared/installment_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "shared/layout/numbers.h"

namespace zivuder {

namespace it = installment_table;

// A table and the entries, from the first, that may hold anything but spaces.
struct InstallmentTable::Kept {
    std::array<char, it::size> bytes;
    std::size_t dirty_entries = it::entries;
};

namespace {

constexpr std::size_t kTrailer = it::entries * it::entry_size;

// The tables not in use. One is enough but for a request that starts the
// inquiry again while it runs, which takes a second one.
struct Shelf {
    std::mutex lock;
    std::vector<std::unique_ptr<InstallmentTable::Kept>> free;
};
Shelf& shelf() {
    static Shelf* s = new Shelf;  // never destroyed: an instance may go after static destruction
    return *s;
}

InstallmentTable::Kept* take_from_shelf() {
    {
        Shelf& s = shelf();
        const std::lock_guard<std::mutex> hold(s.lock);
        if (!s.free.empty()) {
            InstallmentTable::Kept* kept = s.free.back().release();
            s.free.pop_back();
            return kept;
        }
    }
    return new InstallmentTable::Kept;
}

}  // namespace

InstallmentTable::InstallmentTable() : kept_(take_from_shelf()) {
    std::memset(kept_->bytes.data(), ' ', kept_->dirty_entries * it::entry_size);
    std::memset(kept_->bytes.data() + kTrailer, ' ', it::size - kTrailer);
}

InstallmentTable::~InstallmentTable() {
    // The suite may have counted more since the program last read the count
    // (a request that ended on a platform error).
    kept_->dirty_entries = std::max(counted_, entry_count());
    Shelf& s = shelf();
    const std::lock_guard<std::mutex> hold(s.lock);
    try {
        s.free.emplace_back(kept_);
    } catch (...) {
        delete kept_;  // no room on the shelf: the next request takes a new one
    }
}

char* InstallmentTable::data() { return kept_->bytes.data(); }

std::size_t InstallmentTable::entry_count() {
    const uint64_t count = read_display(Bytes(kept_->bytes), it::entry_count);
    const auto entries = static_cast<std::size_t>(std::min<uint64_t>(count, it::entries));
    counted_ = std::max(counted_, entries);
    return entries;
}

Bytes InstallmentTable::entry(std::size_t position) {
    return Bytes(kept_->bytes.data() + it::entry_offset(position), installment_entry::size);
}

}  // namespace zivuder
