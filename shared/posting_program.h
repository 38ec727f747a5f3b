// The posting program of the payment family: the main line, check chain,
// processing and final paragraph that the payment, the early cancellation and
// their two reversals run alike. What sets one program apart from the others is
// data: a PostingVariant, kept by the program's own file with its entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/error_log.h"
#include "shared/extra_amount.h"
#include "shared/integration.h"
#include "shared/key_areas.h"
#include "shared/layout/field.h"
#include "shared/layout/payment_request.h"
#include "shared/layout/suite_records.h"
#include "shared/movement_check.h"
#include "shared/posting_fill.h"
#include "shared/program_frame.h"
#include "shared/trace.h"

namespace zivuder {

// The payment family's result codes; what each answers is the program's (its
// PostingRules).
namespace posting_code {
inline constexpr std::string_view ok = "0000";
inline constexpr std::string_view client_not_found = "0001";
inline constexpr std::string_view read_error = "0003";  // also the check record, a reversal's failed posting
inline constexpr std::string_view refused = "0004";
inline constexpr std::string_view failed = "0005";
inline constexpr std::string_view nothing_to_reverse = "0011";
}  // namespace posting_code

// What a reversal does that a registration does not: it requires an
// operation code of a kind of its own, finds the operation it undoes in the
// journal and passes the operation's number to the posting, which posts no
// amount of its own.
struct PostingKind {
    // An operation code whose bytes 34-36 and kind are not these is refused
    // (none given: not checked).
    std::string_view operation_field_34;
    std::string_view operation_kind;
    Refusal operation_code_mismatch;
    // The journal search for the operation's answer record (`not_in_journal`
    // when none), and its number passed to the posting.
    bool undoes_an_operation;
    Refusal not_in_journal;
    // Each loan read is made once more under this loan group when "00" has
    // none (empty: not made).
    std::string_view second_loan_group;
    // The signed field of the first loan read of the processing.
    int first_reread_signed_field;
    // The first fill as a reversal's: olavr02 is shown the amount once only.
    bool reversal_fill;
    // The operation number and applied amounts are answered even from a
    // posting the suite refused or left unnumbered.
    bool answers_a_refused_posting;
};

inline constexpr PostingKind kRegistration = {
    .operation_field_34 = {},
    .operation_kind = {},
    .operation_code_mismatch = {},
    .undoes_an_operation = false,
    .not_in_journal = {},
    .second_loan_group = {},
    .first_reread_signed_field = -2,
    .reversal_fill = false,
    .answers_a_refused_posting = false,
};

inline constexpr PostingKind kReversal = {
    .operation_field_34 = "004",
    .operation_kind = "13",
    .operation_code_mismatch = {posting_code::refused},
    .undoes_an_operation = true,
    .not_in_journal = {posting_code::nothing_to_reverse},
    .second_loan_group = "99",
    .first_reread_signed_field = 0,
    .reversal_fill = true,
    .answers_a_refused_posting = true,
};

// How a program refuses a request and posts it: the payment's and the
// cancellation's are their own, the two reversals share kReversalRules.
struct PostingRules {
    std::string_view answer_message_type;
    // The registering programs answer with the image they journaled, the
    // payment reference as received; the reversals in the area as it stands.
    bool answers_with_image;
    // Whether failures reported with a text leave an error-log file.
    bool error_log;
    PostingKind kind;

    // The check chain. Channel parameters missing or unreadable answer
    // `channel`, the SCONA05 check `check`.
    std::string_view channel;
    ReadRefusals reference;
    ReadRefusals client;
    ReadRefusals loan;
    Refusal later_execution;
    ReadRefusals credit_product;
    ReadRefusals operation_code_read;
    std::string_view check;
    Refusal begin_failure;

    // The processing: its failure code and the texts of its own failures.
    std::string_view posting_failure;
    std::string_view tax_read_error_text;
    std::string_view loan_read_error_text;
};

// What one program names: where it reads and answers, its journal
// description, its traces and forwarding, and the rules it follows.
struct PostingVariant {
    // Where a request with a cancellation's request code is handed whole;
    // empty: the program never forwards.
    std::string_view cancellation_program;
    // The program's own traces; an empty marker: none.
    TraceFiles trace;
    Field payment_reference;
    Field answer_part;  // set to spaces at the start
    std::string_view description;
    // The operation code read from OPERA01: for request code "000003", and for
    // every other.
    std::string_view operation_code_by_amount;
    std::string_view operation_code;
    AnswerAmountFields answer_amounts;
    // The cancellation reversal shows olavr02 the undone operation's number too.
    bool reversed_number_to_olavr02;
    const PostingRules& rules;
};

// The two reversals refuse and post alike.
inline constexpr PostingRules kReversalRules = {
    .answer_message_type = "0808",
    .answers_with_image = false,
    .error_log = false,
    .kind = kReversal,
    .channel = posting_code::failed,
    .reference = {{posting_code::failed}, {posting_code::read_error}},
    .client = {{posting_code::refused}, {posting_code::read_error}},
    .loan = {{posting_code::failed}, {posting_code::read_error}},
    .later_execution = {posting_code::refused},
    .credit_product = {{posting_code::failed}, {posting_code::refused}},
    .operation_code_read = {{posting_code::refused}, {posting_code::read_error}},
    .check = posting_code::read_error,
    .begin_failure = {posting_code::read_error},
    .posting_failure = posting_code::read_error,
    .tax_read_error_text = {},
    .loan_read_error_text = {},
};

class PostingProgram : public ProgramFrame {
public:
    explicit PostingProgram(const PostingVariant& variant);
    // Hands a cancellation's request on whole, or runs the main line and the
    // final paragraph on it.
    int32_t run(char* area) override;

private:
    void main_line() override;
    void final_paragraph() override;
    void log_refusal(std::string_view text) override;

    // ---- the check chain ----
    bool check_chain();
    bool channel_check();
    bool read_reference();
    bool read_client();
    bool read_loan();
    bool read_credit_product();
    bool read_operation_code();
    bool find_operation_to_reverse();
    bool second_channel_check();
    bool take_posting_amount();

    // ---- the processing: the posting's 18 steps ----
    void processing();
    bool read_tax_parameters();
    bool first_loan_reread();
    void first_fill_and_olavr02();
    bool read_posting_credit_product();
    bool check_currency();
    bool second_loan_reread();
    bool check_dates();
    void gather_extra_amount();
    bool post();
    bool read_loan_after_posting();
    bool check_movements();

    // ---- pieces ----
    PostingSources sources();
    bool judge_posting_read(std::string_view message);
    void write_error_log();
    void log_suite_text();
    bool fail_with_suite_text();
    bool raise_and_fail(std::string_view number);
    void read_loan_of_either_group();
    void call_loan();
    void build_loan_key(std::string_view company_code);
    void answer_client();
    void pass_reversed_operation_number();

    // ---- working storage ----
    const PostingVariant& variant_;
    const PostingRules& rules_ = variant_.rules;
    const PostingKind& kind_ = rules_.kind;
    IntegrationWriter integration_{common_, calls_};
    ErrorLog error_log_;
    Trace trace_;

    ChannelRecords channel_;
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
    Record<request::payment_reference.length> saved_payment_reference_;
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
    Record<journal::request_header.length> saved_journal_header_;
};

}  // namespace zivuder
