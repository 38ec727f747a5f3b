#include "shared/key_sequences.h"

#include <algorithm>
#include <cstring>

#include "runtime/runtime.h"

namespace zivuder {

namespace {
// A head's bytes folded to one word: a head kept under another word is
// another head, so most of the kept ones are passed over without a compare.
uint64_t fingerprint(std::string_view head) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    uint64_t print = head.size();
    std::size_t at = 0;
    for (; at + 8 <= head.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, head.data() + at, 8);
        print = (print ^ word) * kMix;
    }
    uint64_t rest = 0;
    std::memcpy(&rest, head.data() + at, head.size() - at);
    return (print ^ rest) * kMix;
}
}  // namespace

// Newest first: a request writes under the heads of its own hundredth.
std::size_t KeySequences::find(std::string_view head) const {
    const uint64_t print = fingerprint(head);
    for (std::size_t back = 1; back <= kEntries; ++back) {
        const std::size_t i = (oldest_ + kEntries - back) % kEntries;
        const Entry& e = entries_[i];
        if (e.print == print && e.length == head.size() && std::memcmp(e.head.data(), head.data(), head.size()) == 0)
            return i;
    }
    return kEntries;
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
        entries_[i].print = fingerprint(head);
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

#if defined(ZIVUDER_TESTING)
// A test starts from a fresh store: what an earlier one inserted is gone.
const bool forgotten_at_reset = (rt::testing::forget_at_reset([] {
                                     journal_memory.forget();
                                     integration_memory.forget();
                                 }),
                                 true);
#endif
}  // namespace

KeySequences& journal_sequences() { return journal_memory; }
KeySequences& integration_sequences() { return integration_memory; }

}  // namespace zivuder
