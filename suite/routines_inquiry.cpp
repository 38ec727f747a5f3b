// The installment computation: OCRER596 lays out the loan's installments in
// the caller's table (dates, states, charged amounts) and OCRER597 puts in
// what has been paid on each. Both work from the installment entries stored
// for the loan, in entry-number order; nothing is computed beyond that.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/suite_records.h"
#include "suite/demo.h"
#include "suite/files.h"
#include "suite/installments.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace zivuder::suite {
namespace {

const FileRegistration installments_file{installments::definition()};

enum class Pass { schedule, payments };

// Calls `each(position, stored entry)` for the loan's entries, at most as
// many as the table holds; returns how many the loan has stored.
template <class F>
std::size_t for_each_entry(std::string_view loan_key, F each) {
    std::size_t position = 0;
    installments::for_each_entry(Suite::get().store(), loan_key, [&](std::string_view record) {
        if (++position <= installment_table::entries) each(position, record);
    });
    return position;
}

void fill(Pass pass, void* common, void* mode, void* loan_record, void* table, const char* routine) {
    PlainCall call(routine, common);
    call.serve([&] {
        // What the computation ran with; a faulted call keeps its "fault" note.
        if (Suite::get().logging()) {
            const std::string_view dates(static_cast<char*>(common) + 98, 16);
            call.note("mode " + std::string(static_cast<char*>(mode), 2) + " dates " + std::string(dates));
        }
        const std::string_view loan_key(static_cast<char*>(loan_record) + loan::key.offset, loan::key.length);
        char* t = static_cast<char*>(table);
        const std::size_t count = for_each_entry(loan_key, [&](std::size_t position, std::string_view stored) {
            const Bytes entry(t + installment_table::entry_offset(position), installment_entry::size);
            const Bytes r(const_cast<char*>(stored.data()), stored.size());
            for (std::size_t k = 0; k < installment_entry::components; ++k) {
                if (pass == Pass::schedule) {
                    write_packed15(entry, installment_entry::charged(k),
                                   read_signed_display(r.text(installments::charged(k))));
                    write_packed15(entry, installment_entry::paid(k), 0);
                } else {
                    write_packed15(entry, installment_entry::paid(k),
                                   read_signed_display(r.text(installments::paid(k))));
                }
            }
            if (pass == Pass::schedule) {
                entry.copy(installment_entry::date, r, installments::date);
                entry.copy(installment_entry::state, r, installments::state);
            }
        });
        if (pass != Pass::schedule) return;

        // A test may preset the trailer's count as it stands (beyond the table,
        // or not digits at all).
        const Bytes trailer(t, installment_table::size);
        const auto& values = Suite::get().values();
        if (auto preset = values.find(installments::count_value); preset != values.end())
            trailer.put(installment_table::entry_count, preset->second);
        else
            write_display(trailer, installment_table::entry_count, count);
    });
}

// Demo installments: each demo loan with three monthly installments of a
// twelfth of its amount (component 0), interest of 0.7% of the amount
// (component 1), insurance (component 3) and a fee (component 4). The first is
// settled; the second has half its principal and all its interest paid; the
// third is pending. So the first loan owes 694.01 and, after the demo
// payment of 250.00, 444.01: the second installment settled, 24.66 paid on the
// third.
void seed_installments(Suite& suite) {
    Store& store = suite.store();
    for (std::string l : store.all(files::loans)) {
        const Bytes loan_record(l.data(), l.size());
        const std::string_view key = loan_record.text(loan::key);
        const int64_t amount = read_packed15(loan_record, loan::loan_amount);
        const int64_t principal = (amount + 6) / 12, interest = amount * 7 / 1000;
        const char* dates[] = {"20261015", "20261115", "20261215"};
        for (unsigned n = 1; n <= 3; ++n) {
            installments::Entry e;
            e.date = dates[n - 1];
            e.state = n == 1 ? installments::settled : '1';
            e.charged = {principal, interest, 0, 1200, 500};
            if (n == 1) e.paid = e.charged;
            if (n == 2) e.paid = {principal / 2, interest};
            if (store.insert(installments::file, installments::record(key, n, e)) != btr::success)
                throw std::runtime_error("demo installment not stored");
        }
    }
}

const DemoRegistration demo{"installments", seed_installments};

}  // namespace
}  // namespace zivuder::suite

using zivuder::suite::Pass;

extern "C" SUITE_API int32_t OCRER596(void* common, void* mode, void* /*client*/, void* /*credit_product*/, void* loan,
                                      void* table) {
    return zivuder::suite::guarded(
        "OCRER596", [&] { zivuder::suite::fill(Pass::schedule, common, mode, loan, table, "OCRER596"); });
}

extern "C" SUITE_API int32_t OCRER597(void* common, void* mode, void* /*client*/, void* /*credit_product*/, void* loan,
                                      void* table) {
    return zivuder::suite::guarded(
        "OCRER597", [&] { zivuder::suite::fill(Pass::payments, common, mode, loan, table, "OCRER597"); });
}
