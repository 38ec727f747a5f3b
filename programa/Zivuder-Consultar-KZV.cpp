// Zivuder-Consultar-KZV: what a client owes on the loans. Finds the client by
// client code, identity document or credit number, has the suite compute each
// chosen loan's installment table and answers at most five rows of
// outstanding amounts. Posts nothing; journals the request and the answer.
#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/runtime.h"
#include "shared/installment_table.h"
#include "shared/journal.h"
#include "shared/key_areas.h"
#include "shared/layout/field.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/suite_records.h"
#include "shared/program_frame.h"
#include "shared/scan.h"
#include "shared/session.h"
#include "shared/suite_call.h"

namespace zivuder {
namespace {

// Signed value added to an answer amount: the field keeps the absolute value.
void add_amount(const Bytes& row, Field f, int64_t value) {
    // The field is read back as an unsigned number, so a sum below zero loses its sign and later
    // additions start from the positive value. With 5 in the field, adding -8 stores 3, and adding
    // 2 after that gives 5.
    const int64_t sum = static_cast<int64_t>(read_display(row, f)) + value;
    write_display(row, f, static_cast<uint64_t>(abs15(sum)));
}

// The outstanding amounts of one installment entry.
struct Outstanding {
    int64_t component[4];  // A(k) - B(k), k = 0..3
    int64_t charged_8;     // A(8): its paid amount does not count
    int64_t rest;          // A(k) - B(k) over k = 4..7, 9..14
    int64_t other;         // A(8) + rest, the 15-digit work sum

    // All amounts are worked out once here, and the row builders only add them up. With A(4) =
    // 100, B(4) = 40, A(8) = 30, B(8) = 30 and the others zero, rest is 60 and other is 90,
    // because B(8) is never subtracted.
    explicit Outstanding(const Bytes& entry) {
        const auto charged = [&](std::size_t k) { return read_packed15(entry, installment_entry::charged(k)); };
        const auto paid = [&](std::size_t k) { return read_packed15(entry, installment_entry::paid(k)); };
        for (std::size_t k = 0; k < 4; ++k) component[k] = charged(k) - paid(k);
        charged_8 = charged(8);
        rest = 0;
        // Entry 8 stays out of rest because its paid amount is ignored and because add_total adds
        // it as a step of its own.
        for (std::size_t k = 4; k <= 14; ++k)
            if (k != 8) rest += charged(k) - paid(k);
        other = add15(charged_8, rest);
    }

    // The total is built step by step, each step stored unsigned.
    void add_total(const Bytes& row, Field f) const {
        // The order of the steps matters once a step is negative. Starting from zero, steps of -50
        // and 20 leave 50 and then 70, not 30, so merging or reordering the steps can change the
        // total.
        for (int64_t step : {component[0], component[1], component[2], component[3], charged_8, rest})
            add_amount(row, f, step);
    }
};

// Result codes.
constexpr std::string_view kOk = "0000";
constexpr std::string_view kNotFound = "0001";  // search mode, client or document not found
constexpr std::string_view kNoLoan = "0002";    // no loan of the client passes the loan checks
constexpr std::string_view kReadError = "0003";
constexpr std::string_view kCreditRefused = "0004";  // the credit, its client or its loan refused
constexpr std::string_view kWrongEntity = "0005";

// During a run the request and the result code live in the caller's area, while the answer is
// built in the journal image. The two meet again in final_paragraph. mode_ decides how the client
// is found, and also what loan_counter_ counts and which entries reach a row.
class Consultar final : public ProgramFrame {
public:
    Consultar() : ProgramFrame({inquiry::result_code, inquiry::entity_code, inquiry::message_type}) {}

private:
    enum class Mode { client_code, document, credit };

    // The answer is built in the journal's own buffer, so what is written here is also what the
    // next journal record carries.
    Bytes image() { return journal_.image(); }
    bool one_installment_rows() const { return area().is(inquiry::request_code, inquiry::one_installment_request); }
    std::size_t row_length() const { return one_installment_rows() ? installment_row::size : loan_row::size; }
    // Rows count from 1 and start at the same offset in both layouts; only their length differs.
    // Row 2 begins one row_length() after first_row. Callers must keep n between 1 and 5, since 0
    // would point in front of the first row.
    Bytes row(int n) {
        return Bytes(image().data() + inquiry::first_row + static_cast<std::size_t>(n - 1) * row_length(),
                     row_length());
    }

    // ---- main line -----------------------------------------------------------
    void main_line() override {
        // The answer part is blanked before the area is copied, so the image starts as the request
        // plus an empty answer. The copy comes before the first check because final_paragraph
        // writes the whole image back over the area even when the search mode is refused.
        area().spaces(inquiry::answer_part);
        image().put(inquiry::whole, area().text(inquiry::whole));
        if (!search_mode_check()) return;
        session_start(common_, calls_, session_result_);
        // This refusal and the one for the search mode return before write_request_journal, so
        // such requests leave only the record written in final_paragraph.
        if (!area().is(inquiry::entity_code, inquiry::entity)) return static_cast<void>(refuse({kWrongEntity}));
        common_.put(common::session_user_code, "90000000");
        write_request_journal(title_);
        switch (mode_) {
            case Mode::client_code:
                if (search_by_client_code()) loan_loop();
                break;
            case Mode::document:
                if (search_by_document()) loan_loop();
                break;
            case Mode::credit:
                if (search_by_credit()) answer_credit();
                break;
        }
    }

    // Sets mode_ and title_ together. title_ views a string literal, so it stays valid until
    // write_request_journal uses it.
    bool search_mode_check() {
        const auto m = area().text(inquiry::search_mode);
        if (m == "01") {
            mode_ = Mode::client_code;
            title_ = "Consulta Pago Codigo Cliente";
        } else if (m == "02") {
            mode_ = Mode::document;
            title_ = "Consulta Pago DNI Cliente";
        } else if (m == "03") {
            mode_ = Mode::credit;
            title_ = "Consulta Pago Numero Credito";
        } else {
            return refuse({kNotFound});
        }
        journal_.header().put(journal::description, title_);
        return true;
    }

    // ---- client search ---------------------------------------------------------
    bool read_client(std::string_view not_found_result) {
        sb_.set(access::get_equal, "0000", -2);
        client_keys_.call(calls_, "OCLIA01", client_.data());
        return judge_read({{not_found_result}, {kReadError}});
    }

    bool search_by_client_code() {
        const Bytes c = client_.view();
        c.copy(client::company_code, common_.view(), common::company_code);
        char* code = c.at(client::client_code);
        const auto digits = area().text(inquiry::client_code);
        for (std::size_t i = 0; i < client::client_code.length; ++i) code[i] = as_digit(digits[i]);
        if (!read_client(kNotFound)) return false;
        client_found();
        return true;
    }

    bool search_by_document() {
        const Bytes key = client_keys_.area<8>();
        key.put(client_document_key::company_code, common_.text(common::company_code));
        key.put(client_document_key::document, area().text(inquiry::document_scan_key));
        sb_.set(access::get_greater_or_equal, "0019", -2);
        client_keys_.call(calls_, "OCLIA01", client_.data());
        // Either status means that no document at or after the requested one exists, which is an
        // unknown client and not a read failure.
        if (sb_.status_is(status::invalid_key) || sb_.status_is(status::end_of_file)) return refuse({kNotFound});
        ScanGuard scan{{client::company_code, client::identity_document}, RecordKey{client::key}};
        for (;;) {
            // The loop has no bound of its own. A failed read, or a record that does not move the
            // scan forward, ends it with "0003".
            if (!sb_.ok() || !scan.advances(client_.view())) return refuse({kReadError});
            const Bytes c = client_.view();
            if (!c.is(client::company_code, common_.text(common::company_code))) return refuse({kNotFound});
            // compare gives zero only when text and length both agree, so the two blanks are
            // needed to bring the document to the length of the search key.
            const std::string document = c.str(client::identity_document) + "  ";
            const int order = document.compare(area().text(inquiry::search_key));
            // Documents arrive in ascending order, so the first one beyond the search key proves
            // that the wanted one is absent.
            if (order > 0) return refuse({kNotFound});
            if (order == 0) break;
            sb_.set(access::get_next, "0019", -2);
            client_keys_.call(calls_, "OCLIA01", client_.data());
            // End of file has to be caught here, because the check at the top of the loop would
            // report it as the read error "0003".
            if (sb_.status_is(status::end_of_file)) return refuse({kNotFound});
        }
        client_found();
        return true;
    }

    void client_found() {
        const Bytes h = journal_.header();
        h.copy(journal::company_code, client_.view(), client::company_code);
        h.copy(journal::client_code, client_.view(), client::client_code);
        // A client search can answer several loans, so the journal header names none of them. A
        // credit search does not come through here and gets its loan number in answer_credit.
        h.fill(journal::loan_number, '0');
        answer_header();
    }

    bool search_by_credit() {
        const auto number = build_reference_key(area().text(inquiry::search_key));
        const Bytes key = reference_keys_.area<0>();
        key.put(reference_key::company_code, common_.text(common::company_code));
        key.put(reference_key::number, std::string_view(number.data(), number.size()));
        sb_.set(access::get_equal, "0001", -2);
        reference_keys_.call(calls_, "OCREA378", reference_.data());
        if (!judge_read({{kCreditRefused}, {kReadError}})) return false;
        // In a credit search the credit number is set once, here; answer_loan sets it only for the
        // other two modes. The reference record also supplies the client key for the read that
        // follows.
        set_credit_number_field();
        client_.view().copy(client::key, reference_.view(), reference::client_key);
        return read_client(kCreditRefused);
    }

    // ---- loans -------------------------------------------------------------------
    void loan_loop() {
        loan_counter_ = 0;
        const Bytes key = loan_keys_.area<8>();
        // With zeros behind the client key, the greater-or-equal read lands on the client's first
        // loan, or on a later client's loan if there is none.
        key.fill('0');
        key.put(loan_scan_key::client_key, client_.text(client::key));
        sb_.set(access::get_greater_or_equal, "0013", -2);
        loan_keys_.call(calls_, "OCREA38", loan_.data());
        if (sb_.status_is(status::invalid_key) || sb_.status_is(status::end_of_file)) {
            refuse({kNoLoan});
            return;
        }
        ScanGuard scan{{loan::client_key}, RecordKey{loan::key}};
        for (;;) {
            if (!sb_.ok() || !scan.advances(loan_.view())) {
                refuse({kCreditRefused});
                return;
            }
            const Bytes l = loan_.view();
            // The scan runs on into the next client's loans, so a change of client key is its
            // normal end. The result then depends on whether any loan was answered.
            if (l.text(loan::client_key) != client_.text(client::key)) break;
            if (l.is(loan::group, "00") && !executes_later(l)) {
                if (!read_credit_product(false)) return;
                // read_credit_product returns true for a missing product too, and only the status
                // tells the cases apart. A loan without its product is passed over and takes no
                // row.
                if (sb_.ok()) {
                    if (!answer_loan()) return;
                    // Set after each answered loan; a read failure on a later loan still replaces
                    // it with that refusal's code.
                    set_result(kOk);
                    if (loan_counter_ == 5) return;
                }
            }
            // The product and reference reads since the last loan used the same sb_, so operation
            // and index must be set again before each step of the scan.
            sb_.set(access::get_next, "0013", -2);
            loan_keys_.call(calls_, "OCREA38", loan_.data());
            if (sb_.status_is(status::end_of_file)) break;
        }
        // Loans may have been found and all passed over. If at least one was answered, the "0000"
        // already set stands.
        if (loan_counter_ == 0) refuse({kNoLoan});
    }

    bool executes_later(const Bytes& l) const {
        // Dates are compared as text. A loan executed on the process date itself is not later and
        // is answered.
        return l.text(loan::execution_date) > common_.text(common::process_date);
    }

    // Product read; a product not found skips the loan in a client search
    // (status left for the caller) and refuses a credit search.
    bool read_credit_product(bool credit_search) {
        credit_product_key_from_loan(product_.view(), loan_.view());
        sb_.set(access::get_equal, "0000", -2);
        product_keys_.call(calls_, "OCREA03", product_.data());
        if (!credit_search && read_outcome(sb_) == ReadOutcome::not_found) return true;
        return judge_read({{kCreditRefused}, {kCreditRefused}});
    }

    void answer_credit() {
        const Bytes h = journal_.header();
        const Bytes r = reference_.view();
        answer_header();
        h.copy(journal::company_code, r, reference::company_code);
        h.copy(journal::client_and_loan, r, reference::client_and_loan);
        // l is a view on loan_, so the key written through it is the one the read uses, and after
        // the read l shows the loan found.
        const Bytes l = loan_.view();
        loan_key_from_reference(l, r);
        sb_.set(access::get_equal, "0000", -2);
        loan_keys_.call(calls_, "OCREA38", loan_.data());
        if (!judge_read({{kCreditRefused}, {kReadError}})) return;
        if (executes_later(l)) return static_cast<void>(refuse({kCreditRefused}));
        if (!read_credit_product(true)) return;
        // The return value needs no test: the one path that returns false belongs to the client
        // and document searches.
        answer_loan();
        set_result(kOk);
    }

    // ---- answer ---------------------------------------------------------------------
    void answer_header() {
        const Bytes a = image();
        a.put(inquiry::client_identification, "000000000000" + client_.view().str(client::client_code));
        a.copy(inquiry::client_name, client_.view(), client::name);
        a.spaces(inquiry::header_filler);
        // All rows are prepared, including those that stay unused. add_amount reads a field before
        // adding to it, so the amounts must be zero before the first entry is added.
        for (int n = 1; n <= static_cast<int>(inquiry::rows); ++n) {
            const Bytes r = row(n);
            r.fill(' ');
            if (one_installment_rows()) {
                r.fill(installment_row::installment_number, '0');
                r.fill(installment_row::installment_date, '0');
                r.fill({installment_row::outstanding_total.offset, 105}, '0');
            } else {
                r.fill(loan_row::zeros, '0');
            }
        }
    }

    void set_credit_number_field() {
        credit_number_field_.view().put(credit_number_field_.whole,
                                        "00000000" + reference_.view().str(reference::credit_number));
    }

    // The loan's answer; false when its reference read failed.
    bool answer_loan() {
        const Bytes l = loan_.view();
        const bool loan_codes_08 =
            area().is(inquiry::request_code, "000002") || area().is(inquiry::request_code, "000003");
        // Both routines receive this two-character mode, so it has to be set before the first
        // compute. The second routine gets the same installment table as the first.
        std::memcpy(computation_mode_, loan_codes_08 ? "08" : "12", 2);
        compute("OCRER596", "Ocrer596");
        compute("OCRER597", "Ocrer597");
        // In a credit search the counter numbers installments instead of loans, so it starts again
        // at zero before entry_loop.
        if (mode_ == Mode::credit) {
            loan_counter_ = 0;
            first_pending_added_ = false;
        }
        answer_currency();
        if (mode_ != Mode::credit) {
            const Bytes r = reference_.view();
            r.copy(reference::client_key, l, loan::client_key);
            r.copy(reference::loan_number, l, loan::loan_number);
            sb_.set(access::get_equal, "0000", -2);
            reference_keys_.call(calls_, "OCREA378", reference_.data());
            // A loan without a reference record is no failure in a client search. The status is
            // reset so that the test below refuses only other errors.
            if (sb_.status_is(status::invalid_key) || sb_.status_is(status::not_found)) sb_.set_status(status::success);
            if (!sb_.ok()) return refuse({kCreditRefused});
            set_credit_number_field();
            // Must precede entry_loop, which uses the counter as the row number; the first loan
            // answered fills row 1.
            ++loan_counter_;
            first_pending_added_ = false;
        }
        entry_loop();
        return true;
    }

    // The suite computes with the loan's computation date when that lies
    // ahead of its process date; its own dates are back after each call.
    void compute(std::string_view routine, std::string_view cancel_name) {
        const Field dates = common::process_and_second_date;
        saved_dates_.view().put(saved_dates_.whole, common_.text(dates));
        const auto computation_date = loan_.text(loan::computation_date);
        if (computation_date > common_.text(common::process_date)) {
            common_.put(common::process_date, computation_date);
            common_.put(common::second_date, computation_date);
        }
        calls_.plain(routine, {computation_mode_, client_.data(), product_.data(), loan_.data(), table_.data()});
        calls_.cancel(cancel_name);
        // Both dates are put back even when they were not changed. Otherwise the next loan's
        // execution date would be checked against a shifted process date.
        common_.put(dates, saved_dates_.all());
    }

    void answer_currency() {
        const Bytes l = loan_.view();
        if (l.is(loan::currency_code, "000")) {
            currency_code_.view().put(currency_code_.whole, "PEN");
            return;
        }
        const Bytes c = currency_.view();
        // The loan's own code goes in first and read_currency works on the same record. The
        // outcome of the read is not tested here.
        c.copy(currency::answered_code, l, loan::currency_code);
        read_currency(c, currency_key_.data(), l.text(loan::company_code), l);
        currency_code_.view().copy(currency_code_.whole, c, currency::answered_code);
    }

    // A count beyond the table's 1200 entries reads the 1200 it holds.
    void entry_loop() {
        const std::size_t count = table_.entry_count();
        for (std::size_t position = 1; position <= count; ++position) {
            const Bytes entry = table_.entry(position);
            // States up to '1' count as pending, and a blank does too because it sorts below '0'.
            // The unsigned comparison keeps bytes above 127 from turning negative and passing as
            // pending.
            if (static_cast<unsigned char>(entry.byte(installment_entry::state.offset)) > '1') continue;
            if (mode_ != Mode::credit) {
                if (one_installment_rows()) {
                    build_installment_row(row(loan_counter_), entry, position);
                    // A client or document search shows only the first pending installment of each
                    // loan, so five rows can stand for five loans.
                    return;
                }
                add_to_loan_row(row(loan_counter_), entry);
                continue;
            }
            // In a credit search each pending installment takes a row of its own, and the sixth
            // ends the loop.
            if (++loan_counter_ > 5) return;
            if (one_installment_rows()) {
                build_installment_row(row(loan_counter_), entry, position);
            } else {
                // Held at 1, the counter never reaches the limit of five, so every pending
                // installment of the credit is added into row 1.
                loan_counter_ = 1;
                add_to_loan_row(row(1), entry);
            }
        }
    }

    void build_installment_row(const Bytes& r, const Bytes& entry, std::size_t position) {
        namespace ir = installment_row;
        const Outstanding o(entry);
        r.copy(ir::credit_number, credit_number_field_.view(), credit_number_field_.whole);
        // The number is the entry's place in the table, counted from 1 and including entries that
        // were skipped. If entries 1 to 3 are settled, the first row shows 4.
        write_display(r, ir::installment_number, position % 10000);
        r.copy(ir::installment_date, entry, installment_entry::date);
        r.copy(ir::currency_code, currency_code_.view(), currency_code_.whole);
        o.add_total(r, ir::outstanding_total);
        for (std::size_t k = 0; k < 4; ++k) add_amount(r, ir::component(k), o.component[k]);
        add_amount(r, ir::other_components, o.other);
        r.spaces(ir::filler);
    }

    // Called once for each pending entry. The descriptive fields are rewritten with the same
    // values while the amounts accumulate. A loan without pending entries never gets here, so its
    // row keeps the blanks and zeros from answer_header.
    void add_to_loan_row(const Bytes& r, const Bytes& entry) {
        namespace lr = loan_row;
        const Bytes l = loan_.view();
        const Outstanding o(entry);
        r.copy(lr::credit_number, credit_number_field_.view(), credit_number_field_.whole);
        r.copy(lr::loan_148, l, loan::field_148);
        r.copy(lr::currency_code, currency_code_.view(), currency_code_.whole);
        write_display(r, lr::loan_amount, static_cast<uint64_t>(abs15(read_packed15(l, loan::loan_amount))));
        r.copy(lr::loan_44, l, loan::field_44);
        r.copy(lr::loan_145, l, loan::field_145);
        write_display(r, lr::derived_figure, derived_figure());
        for (std::size_t k = 0; k < 4; ++k) add_amount(r, lr::component(k), o.component[k]);
        add_amount(r, lr::other_components, o.other);
        r.spaces(lr::filler);
        o.add_total(r, lr::outstanding_total);
        // Only the loan's first pending entry enters this total, and answer_loan clears the flag
        // for each loan. With pending totals of 100, 80 and 80, the row shows 100 here and 260 as
        // its outstanding total.
        if (!first_pending_added_) {
            r.fill(lr::first_installment_total, '0');
            o.add_total(r, lr::first_installment_total);
            r.copy(lr::first_installment_total_copy, r, lr::first_installment_total);
            first_pending_added_ = true;
        }
    }

    // The loan's installments still to fall due: the 4-digit installment
    // count at loan bytes 43-46 less the 4-digit count at 144-147, stored
    // unsigned in four digits; the row carries the last three.
    uint64_t derived_figure() {
        const Bytes l = loan_.view();
        const auto first = static_cast<int64_t>(read_display(l, loan::field_43));
        const auto second = static_cast<int64_t>(read_display(l, loan::field_144));
        // The sign is dropped: counts of 12 and 15 give 3, the same as 15 and 12.
        return static_cast<uint64_t>(abs15(first - second)) % 10000;
    }

    // Every request ends here, answered or refused.
    void final_paragraph() override {
        const Bytes a = image();
        // The image was copied from the area before any result was set, so the final code has to
        // be brought over now. The message type is likewise taken from the request still in the
        // area.
        a.copy(inquiry::result_code, area(), inquiry::result_code);
        a.put(inquiry::message_type, area().is(inquiry::message_type, "0002") ? "0202" : "0101");
        journal_.header().put(journal::direction, kDirectionAnswer);
        write_journal(Image::as_it_stands);
        // Comes last, because it replaces the whole area, including the request fields read above.
        std::memcpy(area_, a.data(), inquiry::size);
    }

    // ---- working storage -------------------------------------------------
    // The journal's image is the answer image.
    Mode mode_ = Mode::client_code;
    std::string_view title_;  // the journal description of the search mode

    Record<client::size> client_;
    ClientKeyAreas client_keys_;
    Record<loan::size> loan_;
    LoanKeyAreas loan_keys_;
    Record<reference::size> reference_;
    KeyAreas<reference::key_area_size> reference_keys_;
    Record<credit_product::size> product_;
    CreditProductKeyAreas product_keys_;
    Record<currency::size> currency_;
    Record<currency::key_area_size> currency_key_;
    InstallmentTable table_;

    // Counts answered loans in a client or document search and installment rows in a credit
    // search; in both it is the number of the row being filled.
    int loan_counter_ = 0;
    char computation_mode_[2] = {'1', '2'};
    Record<16> saved_dates_;
    Record<20> credit_number_field_;
    Record<3> currency_code_;
    bool first_pending_added_ = false;
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::Consultar, "Zivuder-Consultar-KZV", ZIVUDER0CONSULTAR0KZV);
