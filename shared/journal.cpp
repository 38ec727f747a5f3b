#include "shared/journal.h"

#include <cstring>

#include "runtime/runtime.h"
#include "shared/integration.h"
#include "shared/numbers.h"
#include "shared/suite_records.h"

namespace zivuder {

void write_operation_journal(Journal& journal, const char* area, CommonArea& common, StatusBlock& sb, SuiteCalls& calls,
                             const JournalOptions& options) {
    const Bytes h = journal.header();
    h.put(journal::company_code, common.text(common::company_code));
    h.put(journal::zeros_4, "0000");
    h.put(journal::entity_code, std::string_view(area + options.entity_code.offset, options.entity_code.length));
    rt::current_date(h.at(journal::date));
    rt::current_time(h.at(journal::time));
    h.put(journal::sequence, "000");
    if (options.copy_image) std::memcpy(h.at(journal::image), area, journal::image.length);

    // A colliding key is answered with the next sequence, same date and time.
    for (;;) {
        sb.set(btrieve::insert, "0000", 0);
        calls.record("OPERA84", {journal.record.data(), journal.search_key.data(), journal.second_key.data()});
        if (!sb.status_is(status::duplicate_key)) break;
        const uint64_t sequence = read_display(h, journal::sequence);
        if (sequence >= 999) break;  // every sequence taken: the entry is given up
        write_display(h, journal::sequence, sequence + 1);
    }

    if (options.integration == nullptr) return;
    char now[8];
    rt::current_time(now);
    options.integration->set_head("ZIVUDER", common.text(common::process_date), std::string_view(now, 8), "00",
                                  "Opera84", h.text(journal::integration_body));
    options.integration->integration_record();
}

JournalSearch::JournalSearch(Journal& journal, SuiteCalls& calls, const Bytes& loan, std::string_view date)
    : journal_(journal),
      calls_(calls),
      loan_(loan),
      scan_{journal::company_code, journal::client_and_loan, journal::date, journal::operation_identifier} {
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
