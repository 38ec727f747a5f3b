// The posting routine OCRER111 and olavr02.
//
// OCRER111 posts inside the caller's transaction and answers the suite error
// flag "0" and a blank error text, or refuses with the flag "1" and a text of
// its own and writes nothing. A fault answers instead (flag, text) and nothing
// is written. A failure of the store underneath answers the flag "1" and its
// text and leaves the posting input as it came; the caller's abort takes back
// what was written.
//
// A posting (any input but a reversal's):
// - the operation number is the company's counter (operation_numbers.h),
//   answered in posting-input bytes 11-16;
// - the posted amount (input bytes 84-91) pays the pending installments of the
//   loan the input names (company, client, loan number; the loan of group
//   "00"), in entry order, each component in turn from 0 to 15 by what is
//   charged less what is paid; an installment paid in full is settled (state
//   "2"). What each component took is applied where postings.h says
//   (components 0 to 3 at 372, 380, 388 and 396); what is left over, a posted
//   amount of zero or less, and everything for a loan without installment
//   entries, is applied at 372;
// - a test may preset the 21 applied amounts answered in
//   values()["OCRER111.applied"] (21 signed whole numbers, separated by
//   spaces); the installments are paid from the posted amount all the same;
// - it writes the loan's movements of the process date under the operation
//   number: one per entry of values()["OCRER111.movements"] (entries separated
//   by ";", each up to 16 signed numbers for the amounts at 117 + 8k); without
//   them one movement carrying the sum of the applied amounts at 117;
// - it keeps what it applied where (postings.h), for a reversal.
//
// A reversal (operation kind "13" and no amount of its own at bytes 84-91, as
// the reversal programs pass it; a kind "13" input that carries an amount is
// posted like any other): the operation to undo is the one numbered in input
// bytes 17-22 of the company in bytes 56-59. The reversal gets an
// operation number of its own (bytes 11-16), takes back from each installment
// what the operation paid on it (an installment no longer paid in full gets
// back the state the operation found), writes the operation's movements again
// negated under its own number, and answers the undone amounts in the applied
// amounts: the operation's own, negated. It refuses an operation number "000000", an operation
// it does not know or of another loan, one already reversed, and a reversal.
//
// While the call log is kept, OCRER111 keeps the posting input as it received
// it in values()["OCRER111.posting_input"], and olavr02 what it was passed:
// "olavr02.posting_input", "olavr02.operation_code", "olavr02.currency",
// "olavr02.record" and "olavr02.texts" (the ten texts one after the other, 224
// characters).
#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/layout/common_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/posting_input.h"
#include "shared/layout/suite_records.h"
#include "suite/files.h"
#include "suite/installments.h"
#include "suite/operation_numbers.h"
#include "suite/postings.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace zivuder::suite {
namespace {

namespace pi = posting_input;
namespace pr = postings::installment;

const FileRegistration postings_file{
    FileDef{std::string(postings::file), postings::size, {KeyPath{{postings::key}, true}}}};
const FileRegistration posting_installments_file{FileDef{std::string(pr::file), pr::size, {KeyPath{{pr::key}, true}}}};

constexpr std::string_view kReversalKind = "13";
constexpr Field kMovementSequence{36, 5};  // keeps several movements of one posting apart

using Applied = std::array<int64_t, pi::applied_count>;

std::vector<int64_t> numbers(const std::string& text) {
    std::vector<int64_t> out;
    std::istringstream in(text);
    int64_t v = 0;
    while (in >> v) out.push_back(v);
    return out;
}

void check(int status, const char* what) {
    if (status != btr::success) throw std::runtime_error(std::string(what) + " status " + std::to_string(status));
}

Bytes view(std::string& s) { return Bytes(s.data(), s.size()); }

// The loan the posting input names: company, client, "00", loan number.
std::string loan_key_of(const Bytes& input) {
    return input.str(pi::company_code) + input.str(pi::client_code) + "00" + std::string(input.text({68, 16}));
}

int64_t amount(const Bytes& r, Field f) { return read_signed_display(r.text(f)); }
void set_amount(const Bytes& r, Field f, int64_t v) { write_signed_display(r.at(f), f.length, v); }

bool paid_in_full(const Bytes& entry) {
    for (std::size_t k = 0; k < installments::components; ++k)
        if (amount(entry, installments::paid(k)) < amount(entry, installments::charged(k))) return false;
    return true;
}

// An installment entry as a posting or a reversal leaves it.
struct EntryChange {
    std::string entry;
    std::string effect;  // a posting's record of what it did (postings::installment)
};

void store_entries(Store& store, const std::vector<EntryChange>& changes) {
    const FileId file = store.id(installments::file);
    for (const EntryChange& c : changes) {
        std::string_view found;
        check(store.get(file, 0, std::string_view(c.entry).substr(0, installments::key.length), Seek::equal, found),
              "installment read");
        check(store.update(file, c.entry), "installment update");
    }
}

void write_applied(const Bytes& input, const Applied& applied) {
    for (std::size_t k = 0; k < applied.size(); ++k) write_packed15(input, pi::applied(k), applied[k]);
}

int64_t sum(const Applied& applied) {
    int64_t total = 0;
    for (const int64_t a : applied) total = add15(total, a);
    return total;
}

void insert_posting_record(Store& store, const Bytes& input, const Bytes& common, std::string_view number,
                           std::string_view reverses, const Applied& applied) {
    std::string record(postings::size, ' ');
    const Bytes r = view(record);
    r.put(postings::company_code, input.text(pi::company_code));
    r.put(postings::operation_number, number);
    r.put(postings::loan_key, loan_key_of(input));
    r.copy(postings::kind, input, pi::operation_kind);
    r.put(postings::reversed_by, postings::none);
    r.put(postings::reverses, reverses);
    r.copy(postings::process_date, common, common::process_date);
    for (std::size_t k = 0; k < applied.size(); ++k) set_amount(r, postings::applied(k), applied[k]);
    check(store.insert(postings::file, record), "posting record insert");
}

void answer_done(const Bytes& common) {
    common.put(common::suite_error_flag, "0");
    common.spaces(common::suite_error_text);
}

// ---- a posting -------------------------------------------------------------------

// What the posted amount pays, installment by installment; nothing is written.
struct Payment {
    Applied applied{};
    std::vector<EntryChange> changes;
};

Payment plan_payment(Store& store, std::string_view loan_key, int64_t posted) {
    Payment p;
    int64_t left = posted;
    if (left > 0)
        installments::for_each_entry(store, loan_key, [&](std::string_view stored) {
            if (left <= 0 || !installments::pending(stored[installments::state.offset])) return;
            EntryChange c{std::string(stored), std::string(pr::size, ' ')};
            const Bytes entry = view(c.entry), effect = view(c.effect);
            for (std::size_t k = 0; k < installments::components; ++k) {
                const int64_t paid = amount(entry, installments::paid(k));
                const int64_t take = std::clamp<int64_t>(amount(entry, installments::charged(k)) - paid, 0, left);
                left -= take;
                p.applied[postings::applied_index(k)] += take;
                set_amount(entry, installments::paid(k), paid + take);
                set_amount(effect, pr::paid(k), take);
            }
            effect.copy(pr::entry_key, entry, installments::key);
            effect.copy(pr::state_before, entry, installments::state);
            if (paid_in_full(entry)) entry.put(installments::state, std::string_view(&installments::settled, 1));
            effect.copy(pr::state_after, entry, installments::state);
            p.changes.push_back(std::move(c));
        });
    p.applied[postings::leftover_index] += left;
    return p;
}

std::vector<std::vector<int64_t>> movement_amounts(int64_t applied_sum) {
    std::vector<std::vector<int64_t>> movements;
    const auto& values = Suite::get().values();
    if (const auto it = values.find("OCRER111.movements"); it != values.end()) {
        std::istringstream in(it->second);
        std::string entry;
        while (std::getline(in, entry, ';')) movements.push_back(numbers(entry));
    } else {
        movements.push_back({applied_sum});
    }
    return movements;
}

void insert_movement(Store& store, std::string& record, const Bytes& common, std::size_t sequence,
                     std::string_view number) {
    const Bytes m = view(record);
    m.copy(movement::date, common, common::process_date);
    write_display(m, kMovementSequence, sequence);
    m.put(movement::operation_number, number);
    check(store.insert(files::movements, record), "movement insert");
}

void post(PlainCall& call, const Bytes& input, const Bytes& common) {
    Store& store = Suite::get().store();
    const std::string loan_key = loan_key_of(input);
    Payment payment = plan_payment(store, loan_key, read_packed15(input, pi::posting_amount));

    Applied answered = payment.applied;
    const auto& values = Suite::get().values();
    if (const auto it = values.find("OCRER111.applied"); it != values.end()) {
        answered.fill(0);
        const std::vector<int64_t> given = numbers(it->second);
        std::copy_n(given.begin(), std::min(given.size(), answered.size()), answered.begin());
    }

    const std::string number = next_operation_number(store, input.text(pi::company_code));
    insert_posting_record(store, input, common, number, postings::none, answered);
    for (EntryChange& c : payment.changes) {
        const Bytes effect = view(c.effect);
        effect.copy(pr::company_code, input, pi::company_code);
        effect.put(pr::operation_number, number);
        check(store.insert(pr::file, c.effect), "posting installment insert");
    }
    store_entries(store, payment.changes);

    const auto movements = movement_amounts(sum(answered));
    for (std::size_t i = 0; i < movements.size(); ++i) {
        std::string record(movement::size, ' ');
        const Bytes m = view(record);
        m.fill({0, 83}, '0');
        m.copy(movement::company_code, input, pi::company_code);
        m.copy(movement::client_code, input, pi::client_code);
        m.copy(movement::loan_number, input, {68, 16});
        for (std::size_t k = 0; k < movement::amount_count; ++k)
            write_packed15(m, movement::amount(k), k < movements[i].size() ? movements[i][k] : 0);
        insert_movement(store, record, common, i + 1, number);
    }
    // Answered once everything is written: a failure underneath leaves the input as it came.
    input.put(pi::operation_number, number);
    write_applied(input, answered);
    answer_done(common);
    call.note("operation " + number);
}

// ---- a reversal ------------------------------------------------------------------

// What undoing the operation takes; nothing is written.
struct Undo {
    std::string posting;  // the operation's record
    std::vector<EntryChange> changes;
    std::vector<std::string> movements;  // the operation's own, to write again negated
};

// The refusal's text, or none when the operation can be undone.
std::optional<std::string> plan_undo(Store& store, const Bytes& input, Undo& undo) {
    const std::string target = input.str(pi::reversed_operation_number);
    if (target == postings::none) return "Extorno sin numero de operacion a extornar";
    const std::string key = input.str(pi::company_code) + target;
    if (store.get_equal(postings::file, 0, key, undo.posting) != btr::success)
        return "Operacion " + target + " no registrada";
    const Bytes posting = view(undo.posting);
    const std::string loan_key = loan_key_of(input);
    if (posting.text(postings::client_key) != std::string_view(loan_key).substr(0, 12) ||
        posting.text(postings::loan_number) != std::string_view(loan_key).substr(14))
        return "Operacion " + target + " es de otro prestamo";
    if (!posting.is(postings::reversed_by, postings::none)) return "Operacion " + target + " ya extornada";
    if (!posting.is(postings::reverses, postings::none)) return "Operacion " + target + " es un extorno";

    // What the operation paid on each installment, taken back.
    std::vector<std::string> effects;
    const FileId effect_file = store.id(pr::file);
    std::string_view found;
    for (int st = store.get(effect_file, 0, key + std::string(pr::entry_key.length, '\0'), Seek::at_or_after, found);
         st == btr::success && found.substr(0, key.size()) == key; st = store.get_next(effect_file, found))
        effects.emplace_back(found);
    for (std::string& e : effects) {
        const Bytes effect = view(e);
        EntryChange c;
        if (store.get_equal(installments::file, 0, effect.text(pr::entry_key), c.entry) != btr::success)
            return "Cuota " + effect.str(pr::entry_key) + " de la operacion " + target + " no registrada";
        const Bytes entry = view(c.entry);
        for (std::size_t k = 0; k < installments::components; ++k)
            set_amount(entry, installments::paid(k),
                       amount(entry, installments::paid(k)) - amount(effect, pr::paid(k)));
        if (!paid_in_full(entry)) entry.copy(installments::state, effect, pr::state_before);
        undo.changes.push_back(std::move(c));
    }

    // The operation's movements, on the loan's movements of every date.
    const std::string loan = std::string(posting.text(postings::client_key)) + posting.str(postings::loan_number);
    const FileId movements = store.id(files::movements);
    for (int st = store.get(movements, 0, loan + std::string(movement::key.length - loan.size(), '\0'),
                            Seek::at_or_after, found);
         st == btr::success && found.substr(0, loan.size()) == loan; st = store.get_next(movements, found))
        if (found.substr(movement::operation_number.offset, movement::operation_number.length) == target)
            undo.movements.emplace_back(found);
    return std::nullopt;
}

void reverse(PlainCall& call, const Bytes& input, const Bytes& common) {
    Store& store = Suite::get().store();
    Undo undo;
    if (const std::optional<std::string> refusal = plan_undo(store, input, undo)) {
        common.put(common::suite_error_flag, "1");
        common.put(common::suite_error_text, *refusal);
        call.note(*refusal);
        return;
    }
    const Bytes posting = view(undo.posting);
    Applied answered{};
    for (std::size_t k = 0; k < answered.size(); ++k) answered[k] = -amount(posting, postings::applied(k));

    const std::string number = next_operation_number(store, input.text(pi::company_code));
    std::string found;
    check(store.get_equal(postings::file, 0, posting.text(postings::key), found), "posting record read");
    posting.put(postings::reversed_by, number);
    check(store.update(postings::file, undo.posting), "posting record update");
    insert_posting_record(store, input, common, number, posting.text(postings::operation_number), answered);
    store_entries(store, undo.changes);
    for (std::size_t i = 0; i < undo.movements.size(); ++i) {
        const Bytes m = view(undo.movements[i]);
        for (std::size_t k = 0; k < movement::amount_count; ++k)
            write_packed15(m, movement::amount(k), -read_packed15(m, movement::amount(k)));
        insert_movement(store, undo.movements[i], common, i + 1, number);
    }
    input.put(pi::operation_number, number);
    write_applied(input, answered);
    answer_done(common);
    call.note("reversal " + number + " of " + posting.str(postings::operation_number));
}

}  // namespace
}  // namespace zivuder::suite

using namespace zivuder;
using namespace zivuder::suite;

extern "C" {

SUITE_API int32_t OCRER111(void* common, void* posting_input_record, void* /*operation_code*/) {
    return guarded("OCRER111", [&] {
        PlainCall call("OCRER111", common);
        call.serve([&] {
            const Bytes input(static_cast<char*>(posting_input_record), pi::size);
            const Bytes common_area(call.common(), common::size);
            if (Suite::get().logging()) Suite::get().values()["OCRER111.posting_input"] = input.str({0, pi::size});
            const bool reversal =
                input.is(pi::operation_kind, kReversalKind) && read_packed15(input, pi::posting_amount) == 0;
            if (reversal)
                reverse(call, input, common_area);
            else
                post(call, input, common_area);
        });
    });
}

SUITE_API int32_t olavr02(void* common, void* input, void* operation, void* currency_record, void* record, void* t1,
                          void* t2, void* t3, void* t4, void* t5, void* t6, void* t7, void* t8, void* t9, void* t10) {
    return guarded("olavr02", [&] {
        PlainCall call("olavr02", common);
        call.serve([&] {
            if (!Suite::get().logging()) return;
            auto& v = Suite::get().values();
            const auto keep = [&](const char* name, void* p, std::size_t n) {
                v[name] = std::string(static_cast<const char*>(p), n);
            };
            keep("olavr02.posting_input", input, pi::size);
            keep("olavr02.operation_code", operation, operation_code::size);
            keep("olavr02.currency", currency_record, currency::size);
            keep("olavr02.record", record, olavr02::size);
            std::string texts;
            const std::pair<void*, std::size_t> ten[] = {{t1, 2},  {t2, 18}, {t3, 40}, {t4, 40}, {t5, 40},
                                                         {t6, 40}, {t7, 35}, {t8, 2},  {t9, 2},  {t10, 5}};
            for (const auto& [p, n] : ten) texts.append(static_cast<const char*>(p), n);
            v["olavr02.texts"] = texts;
        });
    });
}

}  // extern "C"
