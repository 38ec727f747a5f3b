// The disbursement routines: the availability (Ocrer881), the posting of a
// disbursement (OCRER112) and its reversal (OCRER714 computes, OCRER715 posts).
//
// - Ocrer881 answers the loan's availability (loan amount less what has been
//   paid out, never below zero) and, second, what has been paid out, both from
//   the loan record it is passed. A test may preset the availability answered
//   in values()["Ocrer881.available"] (15 characters, used as they stand).
// - OCRER112 pays out the posting input's amount (bytes 84-91) on the loan of
//   the client record and posting-input bytes 68-83: a "disbursements" record
//   under the next operation number (answered in posting-input bytes 11-16),
//   and the loan's amount paid out raised. An amount above the availability is
//   refused with the posting-limit message in the suite error text.
// - OCRER714 finds the disbursement named in posting-input bytes 17-22 on the
//   loan record it is passed, refuses one that is unknown or already
//   reversed, and lowers the amount paid out in that loan record by the
//   disbursement's amount: the caller writes the loan back.
// - OCRER715 posts the reversal under the next operation number (answered in
//   bytes 11-16): a record of the reversal, and the disbursement marked reversed.
// Each keeps the posting input it received in values()["<routine>.posting_input"],
// OCRER714 also the currency record in values()["OCRER714.currency"].
// A refusal sets the suite error flag "1" and its text; nothing is written.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "shared/layout/common_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/posting_input.h"
#include "shared/layout/suite_records.h"
#include "suite/builder.h"
#include "suite/demo.h"
#include "suite/disbursements.h"
#include "suite/files.h"
#include "suite/operation_numbers.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace zivuder::suite {
namespace {

namespace db = disbursements;

const FileRegistration disbursements_file{db::definition()};

int64_t available_on(const Bytes& loan_record) {
    const int64_t approved = read_packed15(loan_record, loan::loan_amount);
    const auto paid_out = static_cast<int64_t>(read_display(loan_record, db::loan_disbursed));
    return std::max<int64_t>(0, sub15(approved, paid_out));
}

void keep_posting_input(const char* routine, const char* input) {
    Suite::get().values()[std::string(routine) + ".posting_input"] = std::string(input, posting_input::size);
}

void answer_done(char* common) {
    const Bytes c(common, common::size);
    c.put(common::suite_error_flag, "0");
    c.spaces(common::suite_error_text);
}

// The disbursement named by a loan key and an operation number; throws (the
// refusal's text) when it is unknown or already reversed.
std::string disbursement_to_reverse(Store& store, std::string_view loan_key, std::string_view operation) {
    std::string record;
    if (store.get_equal(db::file, 0, std::string(loan_key) + std::string(operation), record) != btr::success)
        throw std::runtime_error("Desembolso a extornar no registrado");
    if (record[db::state.offset] != db::paid_out) throw std::runtime_error("Desembolso ya extornado");
    return record;
}

std::string disbursement_record(std::string_view loan_key, std::string_view operation, std::string_view date,
                                int64_t amount, char state, std::string_view linked) {
    std::string r(db::size, ' ');
    const Bytes b(r.data(), r.size());
    b.put(db::loan_key, loan_key);
    b.put(db::operation_number, operation);
    b.put(db::date, date);
    write_display(b, db::amount, static_cast<uint64_t>(abs15(amount)));
    r[db::state.offset] = state;
    b.put(db::linked_operation, linked);
    return r;
}

void insert(Store& store, std::string_view file, const std::string& record) {
    if (const int s = store.insert(file, record); s != btr::success)
        throw std::runtime_error(std::string(file) + " insert status " + std::to_string(s));
}
void update(Store& store, std::string_view file, const std::string& record) {
    if (const int s = store.update(file, record); s != btr::success)
        throw std::runtime_error(std::string(file) + " update status " + std::to_string(s));
}

void pay_out(PlainCall& call, char* input_bytes, const char* client_record) {
    keep_posting_input("OCRER112", input_bytes);
    const Bytes common(call.common(), common::size);
    const Bytes input(input_bytes, posting_input::size);
    Store& store = Suite::get().store();

    const std::string loan_key = std::string(client_record + client::key.offset, client::key.length) + "00" +
                                 input.str(posting_input::f<68, 16>);
    std::string loan_record;
    if (store.get_equal(files::loans, 0, loan_key, loan_record) != btr::success)
        throw std::runtime_error("Prestamo a desembolsar no registrado");
    const Bytes l(loan_record.data(), loan_record.size());
    const int64_t amount = read_packed15(input, posting_input::posting_amount);
    if (amount < 0) throw std::runtime_error("Importe a desembolsar negativo");
    if (amount > available_on(l)) {
        common.put(common::suite_error_text, db::posting_limit_message);
        common.put(common::suite_error_flag, "1");
        call.note("above the availability");
        return;
    }

    const std::string number = next_operation_number(store, l.text(loan::company_code));
    insert(store, db::file,
           disbursement_record(loan_key, number, common.text(common::process_date), amount, db::paid_out, "000000"));
    write_display(l, db::loan_disbursed, read_display(l, db::loan_disbursed) + static_cast<uint64_t>(amount));
    update(store, files::loans, loan_record);

    input.put(posting_input::operation_number, number);
    answer_done(call.common());
    call.note("operation " + number);
}

void compute_reversal(PlainCall& call, char* input_bytes, char* loan_record) {
    keep_posting_input("OCRER714", input_bytes);
    const Bytes input(input_bytes, posting_input::size);
    const Bytes l(loan_record, loan::size);
    const std::string record = disbursement_to_reverse(Suite::get().store(), l.text(loan::key),
                                                       input.text(posting_input::reversed_operation_number));
    const uint64_t amount = read_display(Bytes(const_cast<char*>(record.data()), record.size()), db::amount);
    const uint64_t paid_out = read_display(l, db::loan_disbursed);
    write_display(l, db::loan_disbursed, paid_out > amount ? paid_out - amount : 0);
    answer_done(call.common());
    call.note("reverses " + input.str(posting_input::reversed_operation_number));
}

void post_reversal(PlainCall& call, char* input_bytes, const char* loan_record) {
    keep_posting_input("OCRER715", input_bytes);
    const Bytes common(call.common(), common::size);
    const Bytes input(input_bytes, posting_input::size);
    const std::string_view loan_key(loan_record + loan::key.offset, loan::key.length);
    const std::string reversed_number = input.str(posting_input::reversed_operation_number);
    Store& store = Suite::get().store();
    std::string disbursement = disbursement_to_reverse(store, loan_key, reversed_number);
    const Bytes d(disbursement.data(), disbursement.size());

    const std::string number = next_operation_number(store, loan_key.substr(0, 4));
    disbursement[db::state.offset] = db::reversed;
    d.put(db::linked_operation, number);
    update(store, db::file, disbursement);  // the record the lookup read
    insert(store, db::file,
           disbursement_record(loan_key, number, common.text(common::process_date),
                               static_cast<int64_t>(read_display(d, db::amount)), db::reversal, reversed_number));

    input.put(posting_input::operation_number, number);
    answer_done(call.common());
    call.note("operation " + number);
}

// ---- demo ----------------------------------------------------------------------

// Demo: every client gets a client supplement (class "02", the document type
// "01" in its table) under client bytes 460-464; the disbursement and
// reversal operation codes.
void seed_disbursements(Suite& suite) {
    Store& store = suite.store();
    const std::string company = suite.settings().company_code;
    for (std::string c : store.all(files::clients)) {
        const Bytes r(c.data(), c.size());
        const std::string code = r.str(client::client_code);
        r.put(client::text_460, std::string_view(code).substr(code.size() - 5));
        std::string found;
        store.get_equal(files::clients, 0, r.text(client::key), found);
        update(store, files::clients, c);
        SuiteRecord(files::client_supplements)
            .text(client_supplement::company_code, company)
            .text(client_supplement::client_part, r.text(client::text_460))
            .text(client_supplement::class_code, "02")
            .text(client_supplement::document_type(0), "01")
            .add();
    }
    store.close(files::clients);

    const std::pair<const char*, const char*> codes[] = {{"09910", "05"}, {"09909", "07"}};
    for (const auto& [code, kind] : codes)
        SuiteRecord(files::operation_codes)
            .text(operation_code::company_code, company)
            .text(operation_code::code, code)
            .text(operation_code::field_34, "004")
            .text(operation_code::kind, kind)
            .text(operation_code::byte_66, "0")
            .text(operation_code::byte_67, "0")
            .add();
}

const DemoRegistration demo{"disbursements", seed_disbursements};

}  // namespace
}  // namespace zivuder::suite

using namespace zivuder;
using namespace zivuder::suite;

extern "C" {

SUITE_API int32_t Ocrer881(void* common, void* /*client*/, void* loan_record, void* available, void* second) {
    return guarded("Ocrer881", [&] {
        PlainCall call("Ocrer881", common);
        call.serve([&] {
            const Bytes l(static_cast<char*>(loan_record), loan::size);
            const Bytes first(static_cast<char*>(available), 15);
            const auto& values = Suite::get().values();
            if (const auto preset = values.find("Ocrer881.available"); preset != values.end()) {
                first.put({0, 15}, preset->second);
            } else {
                write_display(first, {0, 15}, static_cast<uint64_t>(available_on(l)));
            }
            write_display(static_cast<char*>(second), 15, read_display(l, disbursements::loan_disbursed));
            call.note("available " + first.str({0, 15}));
        });
    });
}

SUITE_API int32_t OCRER112(void* common, void* posting_input_record, void* /*operation_code*/, void* client_record) {
    return guarded("OCRER112", [&] {
        PlainCall call("OCRER112", common);
        call.serve(
            [&] { pay_out(call, static_cast<char*>(posting_input_record), static_cast<const char*>(client_record)); });
    });
}

SUITE_API int32_t OCRER714(void* common, void* posting_input_record, void* /*operation_code*/, void* /*client*/,
                           void* /*credit_product*/, void* loan_record, void* currency_record, void* /*two_digits*/) {
    return guarded("OCRER714", [&] {
        PlainCall call("OCRER714", common);
        call.serve([&] {
            Suite::get().values()["OCRER714.currency"] =
                std::string(static_cast<const char*>(currency_record), currency::size);
            compute_reversal(call, static_cast<char*>(posting_input_record), static_cast<char*>(loan_record));
        });
    });
}

SUITE_API int32_t OCRER715(void* common, void* posting_input_record, void* /*operation_code*/, void* /*client*/,
                           void* /*credit_product*/, void* loan_record, void* /*currency*/) {
    return guarded("OCRER715", [&] {
        PlainCall call("OCRER715", common);
        call.serve([&] {
            post_reversal(call, static_cast<char*>(posting_input_record), static_cast<const char*>(loan_record));
        });
    });
}

}  // extern "C"
