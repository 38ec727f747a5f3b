#include "shared/journal.h"

#include <cstring>

#include "runtime/runtime.h"
#include "shared/integration.h"
#include "shared/key_sequences.h"
#include "shared/layout/numbers.h"
#include "shared/layout/suite_records.h"
#include "shared/suite_messages.h"

namespace zivuder {

namespace {

constexpr uint64_t kLastSequence = 999;
constexpr uint16_t kDuplicateKey = 5;  // the record manager's status, as the report gives it
// The hundredths a record is tried in: its own and, each time every sequence
// of one is taken, the next, twice.
constexpr int kHundredths = 3;

// The record under the first free sequence of its hundredth, with the date
// and time taken again when every sequence of the hundredth is taken. The
// suite's last answer is in the status block; false when the record could not
// be placed under any sequence.
bool insert_journal(Journal& journal, StatusBlock& sb, SuiteCalls& calls) {
    using Answer = KeySequences::Answer;
    const Bytes h = journal.header();
    const auto insert = [&](uint64_t sequence) {
        write_display(h, journal::sequence, sequence);
        sb.set(btrieve::insert, "0000", 0);
        calls.record("OPERA84", {journal.record.data(), journal.search_key.data(), journal.second_key.data()});
        if (sb.status_is(status::duplicate_key)) return Answer::duplicate;
        return sb.ok() ? Answer::inserted : Answer::other;
    };
    for (int hundredth = 0; hundredth < kHundredths; ++hundredth) {
        if (hundredth > 0 && !rt::next_hundredth(h.at(journal::date), h.at(journal::time))) break;
        if (journal_sequences().run_on(h.text(journal::key_head), kLastSequence, insert) != Answer::duplicate)
            return true;
    }
    return false;
}

}  // namespace

void write_operation_journal(Journal& journal, const char* area, CommonArea& common, StatusBlock& sb, SuiteCalls& calls,
                             const JournalOptions& options) {
    const Bytes h = journal.header();
    h.put(journal::company_code, common.text(common::company_code));
    h.put(journal::zeros_4, "0000");
    h.put(journal::entity_code, std::string_view(area + options.entity_code.offset, options.entity_code.length));
    rt::current_date(h.at(journal::date));
    rt::current_time(h.at(journal::time));
    if (options.copy_image) std::memcpy(h.at(journal::image), area, journal::image.length);

    // A colliding key is answered with the next sequence, same date and time;
    // a record no sequence takes is reported, not dropped unseen.
    bool placed = true;
    calls.step_of_its_own([&] { placed = insert_journal(journal, sb, calls); });
    if (!placed) report_record_failure(calls, kJournalFailure, btrieve::insert, kDuplicateKey);

    if (options.integration == nullptr) return;
    char now[8];
    rt::current_time(now);
    options.integration->set_head("ZIVUDER", common.text(common::process_date), std::string_view(now, 8), "00",
                                  "Opera84", h.text(journal::integration_body));
    calls.step_of_its_own([&] { options.integration->integration_record(); });
}

JournalSearch::JournalSearch(Journal& journal, SuiteCalls& calls, const Bytes& loan, std::string_view date)
    : journal_(journal),
      calls_(calls),
      loan_(loan),
      scan_{{journal::company_code, journal::client_and_loan, journal::date, journal::operation_identifier},
            RecordKey{journal::key}} {
    const Bytes key = journal_.search_key.view();
    key.copy(journal_key::company_code, loan, loan::company_code);
    key.copy(journal_key::client_code, loan, loan::client_code);
    key.copy(journal_key::loan_number, loan, loan::loan_number);
    key.put(journal_key::date, date);
    key.fill(journal_key::operation_identifier, '0');
}

bool JournalSearch::first() { return read(access::get_greater_or_equal); }
bool JournalSearch::next() { return read(access::get_next); }

bool JournalSearch::read(std::string_view access_code) {
    StatusBlock& sb = calls_.status_block();
    sb.set(access_code, "0001", 0);
    calls_.record("OPERA84", {journal_.record.data(), journal_.search_key.data(), journal_.second_key.data()});
    const Bytes h = journal_.header();
    return sb.ok() && scan_.advances(h) && h.text(journal::company_code) == loan_.text(loan::company_code) &&
           h.text(journal::client_code) == loan_.text(loan::client_code) &&
           h.text(journal::loan_number) == loan_.text(loan::loan_number);
}

}  // namespace zivuder
