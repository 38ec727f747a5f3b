#include "shared/journal.h"

#include <cstring>

#include "runtime/runtime.h"
#include "shared/integration.h"
#include "shared/numbers.h"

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

}  // namespace zivuder
