// What this process knows of the sequences under a record file's keys: the
// journal's and the integration file's keys end in a sequence that the writer
// raises while the suite answers "duplicate key", so requests back to back in
// one hundredth would each try every sequence the ones before them took. The
// writer starts instead one past the last sequence this process saw taken
// under the same key head (the key without its sequence): the same first free
// sequence, as long as the file only grows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zivuder {

class KeySequences {
public:
    static constexpr std::size_t kHeadSize = 64;  // the longest key head: the integration file's 56

    // Where to start under `head`: one past the last sequence seen taken
    // under it, 0 when none is known.
    uint64_t first_to_try(std::string_view head) const;
    // A record went in under `sequence`: the next one starts past it.
    void inserted(std::string_view head, uint64_t sequence);
    // The suite answered "duplicate key" up to `sequence`: the next one
    // starts past it, unless it already starts further on.
    void taken(std::string_view head, uint64_t sequence);

    // Inserts under the sequences from `first` to `last` while `insert(n)`
    // answers duplicate; the first other answer ends the run and comes back,
    // duplicate when every sequence of the run was taken.
    enum class Answer { inserted, duplicate, other };
    template <class Insert>
    Answer run(std::string_view head, uint64_t first, uint64_t last, Insert insert);
    // The run from where this process left off under `head`, and then, when
    // every sequence up to `last` was taken, from 0 below it: the file may
    // have lost records since (an aborted transaction, another store), and
    // what is remembered never keeps a record out that trying from 0 would
    // have written.
    template <class Insert>
    Answer run_on(std::string_view head, uint64_t last, Insert insert);
    void forget();

private:
    // The heads of the last few writes: a head is of one hundredth, and a
    // new hundredth makes new heads.
    struct Entry {
        std::array<char, kHeadSize> head{};
        std::size_t length = 0;
        uint64_t print = 0;  // the head's fingerprint
        uint64_t next = 0;
    };
    static constexpr std::size_t kEntries = 16;
    std::size_t find(std::string_view head) const;  // kEntries when not kept
    Entry& entry(std::string_view head);            // kept from now on, the oldest making room
    std::array<Entry, kEntries> entries_{};
    std::size_t oldest_ = 0;
};

template <class Insert>
KeySequences::Answer KeySequences::run(std::string_view head, uint64_t first, uint64_t last, Insert insert) {
    for (uint64_t sequence = first; sequence <= last; ++sequence) {
        const Answer answer = insert(sequence);
        if (answer == Answer::duplicate) continue;
        if (answer == Answer::inserted) inserted(head, sequence);
        if (answer == Answer::other && sequence > first) taken(head, sequence - 1);
        return answer;
    }
    if (first <= last) taken(head, last);
    return Answer::duplicate;
}

template <class Insert>
KeySequences::Answer KeySequences::run_on(std::string_view head, uint64_t last, Insert insert) {
    const uint64_t from = first_to_try(head);
    const Answer answer = run(head, from, last, insert);
    if (answer != Answer::duplicate || from == 0) return answer;
    return run(head, 0, std::min(from - 1, last), insert);
}

// The process's memories: one per file. Forgotten by rt::testing::reset().
KeySequences& journal_sequences();
KeySequences& integration_sequences();

}  // namespace zivuder
