// Zivuder-Registrar-Pago-KZV: registers the payment of a loan installment.
// The channel's request passes the check chain, a suite transaction brackets
// the posting, and the answer (result code and applied amounts) comes back in
// the caller's area. An early-cancellation request is handed on whole.
#include <cstring>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/common_area.h"
#include "shared/error_log.h"
#include "shared/integration.h"
#include "shared/journal.h"
#include "shared/numbers.h"
#include "shared/payment_family.h"
#include "shared/posting_input.h"
#include "shared/session.h"
#include "shared/suite_call.h"
#include "shared/suite_records.h"

namespace zivuder {
namespace {

constexpr std::string_view kProgramName = "Zivuder-Registrar-Pago-KZV";
constexpr std::string_view kCancellationProgram = "Zivuder-Registrar-Cancel-KZV";
constexpr std::string_view kTraceMarker = "c:\\zivuder.pista-Logi";
constexpr std::string_view kInputTrace = "c:\\Zivuder-Entrada-Pago-Cuota.Txt";
constexpr std::string_view kOutputTrace = "c:\\Zivuder-Salida-Pago-Cuota.Txt";
constexpr std::string_view kDescription = "Registra Pago Cuota";
constexpr std::string_view kOperationCode = "09913";
constexpr std::string_view kAnswerMessageType = "0202";

constexpr std::string_view kOk = "0000";
constexpr std::string_view kClientNotFound = "0001";
constexpr std::string_view kCheckFailed = "0003";
constexpr std::string_view kFailed = "0005";  // also the begin-failure code

class RegistrarPago : public rt::Program {
public:
    int32_t run(char* area) override {
        area_ = area;
        if (request::is_cancellation(area)) {
            forward_cancellation(calls_, kCancellationProgram, area);
        } else {
            payment();
        }
        return calls_.return_value();
    }

private:
    // ---- main line -----------------------------------------------------------------

    void payment() {
        write_trace(kTraceMarker, kInputTrace, area_);
        area().spaces(request::answer_part);
        common_.put(common::session_user_code, "00000001");
        common_.put(common::calling_program_name, "Zivuder");
        session_start(common_, calls_, session_result_);
        if (check_chain() && transaction_check()) {
            posting_amount_ = add15(static_cast<int64_t>(read_display(area(), request::first_amount)),
                                    static_cast<int64_t>(read_display(area(), request::second_amount)));
            processing();
            bracket_.restore_state(common_);
        }
        final_paragraph();
    }

    // Each failing step sets the result code (after its error log, if it has
    // one) and answers false.
    bool check_chain() {
        if (!read_channel_parameter(calls_, "Opera85", channel_parameter_.view(), channel_key_.data(),
                                    area().text(request::entity_code), area().text(request::office_code)))
            return fail(kFailed);
        common_.put(common::session_user_code, channel_parameter_.text(channel_parameter::user_code));
        write_request_journal();
        saved_payment_reference_.view().copy({0, 20}, area(), request::payment_reference);
        reference_saved_ = true;
        const auto key = build_reference_key(saved_payment_reference_.all());

        const Bytes key_area = reference_key_.view();
        key_area.put({0, 4}, common_.text(common::company_code));
        key_area.put({4, 12}, std::string_view(key.data(), key.size()));
        if (!read("OCREA378", "0001", -2, {reference_.data(), reference_key_.data()}, "Referencia no esta registrada",
                  "Error al leer tabla Ocrea378"))
            return false;

        client_.view().copy(client::key, reference_.view(), reference::client_key);
        sb_.set(access::get_equal, "0000", -2);
        client_keys_.call(calls_, "OCLIA01", client_.data());
        switch (read_outcome(sb_)) {
            case ReadOutcome::found: break;
            case ReadOutcome::not_found: return fail(kClientNotFound);
            case ReadOutcome::error: return fail_with_log(kFailed, "Error al leer tabla Oclia01");
        }
        answer_client();

        const Bytes l = loan_.view();
        loan_key_from_reference(l, reference_.view());
        if (!read_loan("00005", 0, "Numero de prestamo de la referencia no registrado", "Error al leer Ocrea38"))
            return false;
        if (l.text(loan::execution_date) > common_.text(common::process_date))
            return fail_with_log(kFailed, "Fecha ejecucion del prestamo mayor a fecha actual");

        build_loan_number_display(l, loan_number_.view());
        credit_product_key_from_loan(credit_product_.view(), l);
        sb_.set(access::get_equal, "0000", -2);
        credit_product_keys_.call(calls_, "OCREA03", credit_product_.data());
        if (!judge_read("Producto de credito del prestamo no registrado", "Error al leer Ocrea03")) return false;

        const Bytes o = operation_code_.view();
        o.copy(operation_code::company_code, l, loan::company_code);
        o.put(operation_code::code, kOperationCode);
        sb_.set(access::get_equal, "0000", -2);
        operation_code_keys_.call(calls_, "OPERA01", operation_code_.data());
        if (!judge_read("Codigo de operacion no esta registrado", "Error al leer Opera01")) return false;

        if (!read_channel_parameter(calls_, "Opera86", second_channel_parameter_.view(), channel_key_.data(),
                                    area().text(request::entity_code), area().text(request::second_channel_key)))
            return fail(kFailed);

        const Bytes c = check_.view();
        c.put(check::company_code, common_.text(common::company_code));
        c.copy(check::field_4, second_channel_parameter_.view(), channel_parameter::check_part);
        c.copy(check::field_72, second_channel_parameter_.view(), channel_parameter::check_part);
        sb_.set(access::get_equal, "0000", -2);
        calls_.record("SCONA05", {check_.data(), check_key_.data()});
        switch (read_outcome(sb_)) {
            case ReadOutcome::found: break;
            case ReadOutcome::not_found: raise_suite_message(calls_, "000009394", "Sconr53"); return fail(kCheckFailed);
            case ReadOutcome::error: return fail(kCheckFailed);
        }
        return true;
    }

    bool transaction_check() {
        if (bracket_.begin(common_, sb_, calls_)) return true;
        return fail_with_log(kFailed, "Error al iniciar transaccion");
    }

    void final_paragraph() {
        if (finish_transaction(bracket_, calls_, area_, posting_called_, kFailed)) {
            error_log_.set_message("Error al iniciar transaccion");
            write_error_log();
        }

        const Bytes h = journal_.header();
        h.put(journal::direction, kDirectionAnswer);
        area().put(request::message_type, kAnswerMessageType);
        h.put({83, 1}, "0");
        h.copy({84, 8}, area(), request::operation_identifier);
        h.put(journal::description, kDescription);
        write_journal();

        std::memcpy(area_, h.at(journal::image), request::size);
        if (reference_saved_) area().copy(request::payment_reference, saved_payment_reference_.view(), {0, 20});
        write_trace(kTraceMarker, kOutputTrace, area_);
    }

    // ---- processing ------------------------------------------------------------------

    void processing() {
        load_suite_modules();
        if (!read_tax_parameters()) return;

        // First loan re-read.
        build_loan_key(common_.text(common::company_code));
        sb_.set(access::get_equal, "0000", -2);
        call_loan();
        if (read_outcome(sb_) == ReadOutcome::not_found) return raise_and_fail("000006975");
        if (sb_.status_is(status::record_locked)) return raise_and_fail("000008969");
        if (!sb_.ok()) return log_and_fail(kCheckFailed, "Error al leer Ocrea38");

        const PostingSources from = sources();
        fill_posting_input_first(posting_input_.view(), from, posting_amount_);
        fill_olavr02_record(olavr02_.view(), from, posting_amount_);
        olavr02_texts_.fill(client_.view());
        currency_.view().copy(currency::currency_code, loan_.view(), loan::currency_code);
        clear_suite_message();
        olavr02_texts_.with([&](auto... t) {
            return calls_.plain(
                "olavr02", {posting_input_.data(), operation_code_.data(), currency_.data(), olavr02_.data(), t...});
        });
        sb_.set_access(btrieve::close);
        call_loan();

        const Bytes p = credit_product_.view();
        p.copy(credit_product::company_code, operation_code_.view(), operation_code::company_code);
        p.copy(credit_product::loan_group_1, loan_number_.view(), loan_number_display::group_1);
        p.copy(credit_product::loan_group_2, loan_number_.view(), loan_number_display::group_2);
        sb_.set(access::get_equal, "0000", -2);
        credit_product_keys_.call(calls_, "OCREA03", credit_product_.data());
        if (!judge_posting_read("000006975")) return;

        if (!check_currency()) return;

        // Second loan re-read.
        build_loan_key(operation_code_.text(operation_code::company_code));
        sb_.set(access::get_equal, "0000", 0);
        call_loan();
        if (!judge_posting_read("000006975")) return;

        fill_posting_input_second(posting_input_.view(), from, posting_amount_);
        clear_suite_message();

        const bool any_date = operation_code_.view().is(operation_code::kind, "13");
        const std::string_view today = common_.text(common::process_date);
        if (!any_date && today < loan_.text(loan::date_225)) return raise_and_fail("000008320");
        if (!any_date && today < loan_.text(loan::computation_date)) return raise_and_fail("000008321");

        if (ExtraAmount::applies(loan_.view(), operation_code_.view())) {
            extra_.gather(calls_, loan_.view());
        } else {
            extra_.amount = 0;
        }

        posting_called_ = true;
        calls_.plain("OCRER111", {posting_input_.data(), operation_code_.data()});
        if (suite_reports_error(common_)) return log_suite_text_and_fail();
        journal_.header().copy(journal::operation_number, posting_input_.view(), posting_input::operation_number);
        answer_applied_amounts(posting_input_.view(), area_, kPaymentAnswerAmounts);

        // The loan after the posting; a kind "08" operation may have closed it.
        const bool kind_08 = operation_code_.view().is(operation_code::kind, "08");
        sb_.set(access::get_equal, "0000", 0);
        call_loan();
        const ReadOutcome after = read_outcome(sb_);
        if (after == ReadOutcome::not_found && !kind_08) return raise_and_fail("000000792");
        if (after == ReadOutcome::error) return log_suite_text_and_fail();

        if (kind_08) {
            movement_check_.run(calls_, loan_.view(), posting_input_.text(posting_input::operation_number),
                                posting_amount_, extra_.amount, tax_parameter_.text(tax_parameter::tax_flag)[0]);
            if (!common_.is(common::suite_error_flag, "0")) write_suite_text_log();
        }
        if (suite_reports_error(common_)) return set_result(kFailed);

        set_result(kOk);
        sb_.set(btrieve::close, "9999", 0);
        calls_.record("OCREA64", {ocrea64_record_.data()});
    }

    bool read_tax_parameters() {
        tax_parameter_.view().put(tax_parameter::company_code, common_.text(common::company_code));
        sb_.set(access::get_equal, "0000", -2);
        if (!calls_.record_optional("OITFA03", {tax_parameter_.data()})) sb_.set_status(status::invalid_key);
        if (read_outcome(sb_) == ReadOutcome::not_found) {
            tax_parameter_.view().put(tax_parameter::tax_flag, " ");
            sb_.set_status(status::success);
        }
        if (sb_.ok()) return true;
        log_and_fail(kFailed, "Error al leer Oitfa03");
        return false;
    }

    bool check_currency() {
        const Bytes c = currency_.view();
        if (loan_.view().is(loan::currency_code, "000")) {
            c.put(currency::text, common_.text(common::local_currency_text));
            c.put(currency::answered_code, common_.text(common::local_currency_code));
            return true;
        }
        c.put(currency::company_code, common_.text(common::company_code));
        c.copy(currency::currency_code, loan_.view(), loan::currency_code);
        sb_.set(access::get_equal, "0000", -2);
        calls_.record("FCONA15", {currency_.data(), currency_key_.data()});
        return judge_posting_read("000009267");
    }

    // A read of the posting: not found raises `message`, an error logs the suite text.
    bool judge_posting_read(std::string_view message) {
        switch (read_outcome(sb_)) {
            case ReadOutcome::found: return true;
            case ReadOutcome::not_found: raise_and_fail(message); return false;
            case ReadOutcome::error: log_suite_text_and_fail(); return false;
        }
        return false;
    }

    // ---- pieces ------------------------------------------------------------------------

    Bytes area() const { return Bytes(area_, request::size); }

    PostingSources sources() {
        return {operation_code_.view(), check_.view(), client_.view(), loan_.view(), loan_number_.view()};
    }

    void set_result(std::string_view code) { area().put(request::result_code, code); }
    bool fail(std::string_view code) {
        set_result(code);
        return false;
    }
    bool fail_with_log(std::string_view code, std::string_view text) {
        error_log_.set_message(text);
        write_error_log();
        return fail(code);
    }
    void log_and_fail(std::string_view code, std::string_view text) { fail_with_log(code, text); }
    void write_error_log() { error_log_.write(area_, request::payment_reference, common_); }
    void write_suite_text_log() {
        error_log_.set_suite_text(common_);
        write_error_log();
    }
    void log_suite_text_and_fail() {
        write_suite_text_log();
        set_result(kFailed);
    }
    void raise_and_fail(std::string_view number) {
        raise_suite_message(calls_, number);
        log_suite_text_and_fail();
    }
    void clear_suite_message() {
        common_.view().spaces(common::suite_error_text);
        common_.put(common::suite_message_number, "000000000");
    }

    // A check-chain read judged by the read pattern, with its two texts.
    bool judge_read(std::string_view not_found_text, std::string_view error_text) {
        switch (read_outcome(sb_)) {
            case ReadOutcome::found: return true;
            case ReadOutcome::not_found: return fail_with_log(kFailed, not_found_text);
            case ReadOutcome::error: return fail_with_log(kFailed, error_text);
        }
        return false;
    }
    bool read(std::string_view routine, std::string_view key_number, int signed_field,
              std::initializer_list<void*> params, std::string_view not_found_text, std::string_view error_text) {
        sb_.set(access::get_equal, key_number, signed_field);
        calls_.record(routine, params);
        return judge_read(not_found_text, error_text);
    }
    bool read_loan(std::string_view access_code, int signed_field, std::string_view not_found_text,
                   std::string_view error_text) {
        sb_.set(access_code, "0000", signed_field);
        call_loan();
        return judge_read(not_found_text, error_text);
    }
    void call_loan() { loan_keys_.call(calls_, "OCREA38", loan_.data()); }
    // The loan key again: company code, the client's code, "00", the loan number.
    void build_loan_key(std::string_view company_code) {
        const Bytes l = loan_.view();
        const Bytes n = loan_number_.view();
        l.put(loan::company_code, company_code);
        l.copy(loan::client_code, client_.view(), client::client_code);
        l.put(loan::group, "00");
        l.copy(loan::loan_group_1, n, loan_number_display::group_1);
        l.copy(loan::loan_group_2, n, loan_number_display::group_2);
        l.copy(loan::loan_group_3, n, loan_number_display::group_3);
        l.copy(loan::loan_group_4, n, loan_number_display::group_4);
    }

    void answer_client() {
        const Bytes a = area();
        a.put(request::answer_client_code, std::string("000000000000") + client_.view().str(client::client_code));
        a.copy(request::client_name, client_.view(), client::name);
        a.spaces(request::answer_spaces);
        const Bytes h = journal_.header();
        h.copy(journal::company_code, reference_.view(), reference::company_code);
        h.copy(journal::client_and_loan, reference_.view(), reference::client_and_loan);
    }

    void write_request_journal() {
        const Bytes h = journal_.header();
        h.put(journal::direction, kDirectionRequest);
        h.put(journal::operation_number, "000000");
        h.fill(journal::client_and_loan, '0');
        h.fill(journal::zeros_62, '0');
        h.copy(journal::message_type, area(), request::message_type);
        h.fill(journal::operation_identifier, '0');
        h.put(journal::description, kDescription);
        write_journal();
    }
    void write_journal() {
        write_operation_journal(journal_, area_, common_, sb_, calls_,
                                JournalOptions{request::entity_code, true, &integration_});
    }

    // ---- working storage -----------------------------------------------------------------

    char* area_ = nullptr;
    CommonArea common_;
    StatusBlock sb_;
    SuiteCalls calls_{common_, sb_};
    char session_result_[2] = {'0', '0'};
    TransactionBracket bracket_;
    Journal journal_;
    IntegrationWriter integration_{common_, calls_};
    ErrorLog error_log_;

    Record<channel_parameter::size> channel_parameter_;
    Record<channel_parameter::size> second_channel_parameter_;
    Record<channel_parameter::key_area_size> channel_key_;
    Record<reference::size> reference_;
    Record<reference::key_area_size> reference_key_;
    Record<client::size> client_;
    ClientKeyAreas client_keys_;
    Record<loan::size> loan_;
    LoanKeyAreas loan_keys_;
    Record<loan_number_display::size> loan_number_;
    Record<credit_product::size> credit_product_;
    CreditProductKeyAreas credit_product_keys_;
    Record<operation_code::size> operation_code_;
    OperationCodeKeyAreas operation_code_keys_;
    Record<check::size> check_;
    Record<check::key_area_size> check_key_;
    Record<20> saved_payment_reference_;
    bool reference_saved_ = false;
    int64_t posting_amount_ = 0;

    Record<tax_parameter::size> tax_parameter_;
    Record<currency::size> currency_;
    Record<currency::key_area_size> currency_key_;
    Record<posting_input::size> posting_input_;
    Record<olavr02::size> olavr02_;
    Olavr02Texts olavr02_texts_;
    Record<346> ocrea64_record_;
    ExtraAmount extra_;
    MovementCheck movement_check_;
    bool posting_called_ = false;
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::RegistrarPago, zivuder::kProgramName, ZIVUDER0REGISTRAR0PAGO0KZV);
