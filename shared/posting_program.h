// The posting program of the payment family: the main line, check chain,
// processing and final paragraph that the payment, the early cancellation and
// their two reversals run alike. What sets one program apart from the others is
// data: a PostingVariant, kept by the program's own file with its entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/error_log.h"
#include "shared/extra_amount.h"
#include "shared/field.h"
#include "shared/integration.h"
#include "shared/journal.h"
#include "shared/key_areas.h"
#include "shared/movement_check.h"
#include "shared/payment_request.h"
#include "shared/posting_fill.h"
#include "shared/status_block.h"
#include "shared/suite_call.h"
#include "shared/suite_records.h"
#include "shared/trace.h"
#include "shared/transaction_bracket.h"

namespace zivuder {

// A refusal: its result code and, for a program that keeps an error log, the
// text the log records (none when empty).
struct Refusal {
    std::string_view code;
    std::string_view log_text = {};
};

// The two refusals of a single-record read: not found and read error.
struct ReadRefusals {
    Refusal not_found;
    Refusal error;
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

    // A reversal undoes an operation it finds in the journal: it reads the
    // loan under loan group "99" where "00" has none, requires the operation
    // code's bytes 34-36 and kind, posts no amount, and passes the undone
    // operation's number to the posting.
    bool reversal;
    std::string_view operation_field_34;
    std::string_view operation_kind;

    // The check chain. Channel parameters missing or unreadable answer
    // `channel`, the SCONA05 check `check`.
    std::string_view channel;
    ReadRefusals reference;
    ReadRefusals client;
    ReadRefusals loan;
    Refusal later_execution;
    ReadRefusals credit_product;
    ReadRefusals operation_code_read;
    Refusal operation_code_mismatch;
    Refusal not_in_journal;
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
inline constexpr std::string_view kReversalReadError = "0003";
inline constexpr std::string_view kReversalRefused = "0004";
inline constexpr std::string_view kReversalFailed = "0005";
inline constexpr PostingRules kReversalRules = {
    .answer_message_type = "0808",
    .answers_with_image = false,
    .error_log = false,
    .reversal = true,
    .operation_field_34 = "004",
    .operation_kind = "13",
    .channel = kReversalFailed,
    .reference = {{kReversalFailed}, {kReversalReadError}},
    .client = {{kReversalRefused}, {kReversalReadError}},
    .loan = {{kReversalFailed}, {kReversalReadError}},
    .later_execution = {kReversalRefused},
    .credit_product = {{kReversalFailed}, {kReversalRefused}},
    .operation_code_read = {{kReversalRefused}, {kReversalReadError}},
    .operation_code_mismatch = {kReversalRefused},
    .not_in_journal = {"0011"},
    .check = kReversalReadError,
    .begin_failure = {kReversalReadError},
    .posting_failure = kReversalReadError,
    .tax_read_error_text = {},
    .loan_read_error_text = {},
};

class PostingProgram : public rt::Program {
public:
    explicit PostingProgram(const PostingVariant& variant) : variant_(variant) {}
    int32_t run(char* area) override;

private:
    // ---- main line ----
    void main_line();
    bool check_chain();
    bool find_operation_to_reverse();
    bool transaction_check();
    bool take_posting_amount();
    void final_paragraph();
    void close_transaction();

    // ---- processing ----
    void processing();
    bool read_tax_parameters();
    void read_loan_of_either_group();
    void pass_reversed_operation_number();
    bool check_currency();
    bool judge_posting_read(std::string_view message);

    // ---- pieces ----
    Bytes area() const { return Bytes(area_, request::size); }
    PostingSources sources();
    void set_result(std::string_view code) { area().put(request::result_code, code); }
    bool refuse(const Refusal& refusal);
    bool judge_read(const ReadRefusals& refusals);
    void write_error_log();
    void log_text(std::string_view text);
    void log_suite_text();
    void fail_with_suite_text();
    void raise_and_fail(std::string_view number);
    void call_loan();
    void build_loan_key(std::string_view company_code);
    void answer_client();
    void write_request_journal();
    void write_journal();

    // ---- working storage ----
    const PostingVariant& variant_;
    const PostingRules& rules_ = variant_.rules;
    char* area_ = nullptr;
    CommonArea common_;
    StatusBlock sb_;
    SuiteCalls calls_{common_, sb_};
    char session_result_[2] = {'0', '0'};
    TransactionBracket bracket_;
    Journal journal_;
    IntegrationWriter integration_{common_, calls_};
    ErrorLog error_log_;
    Trace trace_;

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
