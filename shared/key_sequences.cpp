#include "shared/key_sequences.h"

#include <algorithm>
#include <cstring>

#include "runtime/runtime.h"

namespace zivuder {

std::size_t KeySequences::find(std::string_view head) const {
    std::size_t i = 0;
    while (i < kEntries &&
           !(entries_[i].length == head.size() && std::memcmp(entries_[i].head.data(), head.data(), head.size()) == 0))
        ++i;
    return i;
}

uint64_t KeySequences::first_to_try(std::string_view head) const {
    const std::size_t i = find(head);
    return i == kEntries ? 0 : entries_[i].next;
}

KeySequences::Entry& KeySequences::entry(std::string_view head) {
    std::size_t i = find(head);
    if (i == kEntries) {
        i = oldest_;
        oldest_ = (oldest_ + 1) % kEntries;
        entries_[i] = Entry{};
        std::memcpy(entries_[i].head.data(), head.data(), head.size());
        entries_[i].length = head.size();
    }
    return entries_[i];
}

void KeySequences::inserted(std::string_view head, uint64_t sequence) {
    if (head.empty() || head.size() > kHeadSize) return;
    entry(head).next = sequence + 1;
}

void KeySequences::taken(std::string_view head, uint64_t sequence) {
    if (head.empty() || head.size() > kHeadSize) return;
    Entry& e = entry(head);
    e.next = std::max(e.next, sequence + 1);
}

void KeySequences::forget() {
    entries_ = {};
    oldest_ = 0;
}

namespace {
KeySequences journal_memory;
KeySequences integration_memory;

// A test starts from a fresh store: what an earlier one inserted is gone.
const bool forgotten_at_reset = (rt::testing::forget_at_reset([] {
                                     journal_memory.forget();
                                     integration_memory.forget();
                                 }),
                                 true);
}  // namespace

KeySequences& journal_sequences() { return journal_memory; }
KeySequences& integration_sequences() { return integration_memory; }

}  // namespace zivuder
