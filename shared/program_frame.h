// The frame every transaction program is built on. It keeps the working
// storage all of them have (common area, status block, suite calls, session
// result, journal, transaction bracket), runs the main line and then the
// final paragraph, and takes once the steps several programs take alike: a
// single-record read judged with its refusal codes, the request journal, the
// channel's parameters and its check record, the currency read, and the begin
// and close of the program's own transaction.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/journal.h"
#include "shared/layout/common_area.h"
#include "shared/layout/field.h"
#include "shared/layout/suite_records.h"
#include "shared/status_block.h"
#include "shared/suite_call.h"
#include "shared/transaction_bracket.h"

namespace zivuder {

class IntegrationWriter;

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

// The channel's records: its parameters (Opera85), its second parameters
// (Opera86), the key area both reads pass, and the suite's check record
// (SCONA05) the second ones name.
struct ChannelRecords {
    Record<channel_parameter::size> channel;
    Record<channel_parameter::size> second_channel;
    Record<channel_parameter::key_area_size> key;
    Record<check::size> check;
    Record<check::key_area_size> check_key;
};

class ProgramFrame : public rt::Program {
public:
    // The main line, then the final paragraph, on `area`; the value of the
    // program's last call.
    int32_t run(char* area) override;

protected:
    // Where the program's area keeps what the frame's steps read and write.
    struct AreaFields {
        Field result_code;
        Field entity_code;
        Field message_type;
    };
    explicit ProgramFrame(const AreaFields& fields) : fields_(fields) {}

    virtual void main_line() = 0;
    virtual void final_paragraph() = 0;
    // A refusal's text goes nowhere but in a program that keeps an error log.
    virtual void log_refusal(std::string_view text) { static_cast<void>(text); }

    // ---- the area and its result code ----
    Bytes area() const { return Bytes(area_, kAreaSize); }
    void set_result(std::string_view code) const { area().put(fields_.result_code, code); }
    bool succeeded() const { return area().is(fields_.result_code, kSucceeded); }
    // The refusal's text logged, its code set: false, for the caller to return.
    bool refuse(const Refusal& refusal);
    // A single-record read judged by the read pattern: true when found, else
    // the refusal of its outcome.
    bool judge_read(const ReadRefusals& refusals);

    // ---- the journal ----
    // The request record: direction "E", operation number and header bytes
    // 38-78 all "0", the area's message type, an operation identifier of nine
    // "0", the description; then written.
    void write_request_journal(std::string_view description);
    // The journal record written with the area as its image, or with the image
    // as it stands (a program that builds its answer there).
    enum class Image { of_the_area, as_it_stands };
    void write_journal(Image image = Image::of_the_area);

    // ---- the channel ----
    // The channel's parameters (`routine`: Opera85 or Opera86) under company
    // code, the area's entity code and `key_rest` (8 characters) into
    // `record`; with `then_zeros`, once more under "00000000" when that is not
    // found.
    ReadOutcome read_channel(ChannelRecords& channel, std::string_view routine, Record<channel_parameter::size>& record,
                             std::string_view key_rest, bool then_zeros);
    // The suite's check record named by the second channel parameters; one not
    // found raises suite message 000009394 first. True when found, else
    // `refusal`.
    bool check_record(ChannelRecords& channel, const Refusal& refusal);

    // ---- the currency ----
    // The currency record (FCONA15) under `company_code` and the loan's
    // currency code; the status is the caller's to judge.
    void read_currency(const Bytes& currency, char* key_area, std::string_view company_code, const Bytes& loan);

    // ---- the program's own transaction ----
    // The transaction check: the state saved, the suite error flag cleared, a
    // transaction begun unless the caller has one open. False when the begin
    // failed.
    bool begin_transaction();
    // The first step of the final paragraph. The transaction-state flag goes
    // back as saved (`always`: also for a request that never reached the
    // transaction check, whose saved state is "0"). A transaction this program
    // began is ended when the suite error flag is "0" and not `abort_anyway`,
    // aborted otherwise; one the caller had open is left open. A request
    // whose posting did not survive (a succeeded request aborted, an end that
    // failed) is answered `lost`, never success; and the journal's operation
    // number of a request answered with a failure goes back to "000000", so
    // that no later reversal undoes through it what the request did not do.
    enum class Restore { always, once_checked };
    void close_transaction(bool abort_anyway, const Refusal& lost, Restore restore);

    static constexpr std::size_t kAreaSize = 8000;
    static constexpr std::string_view kSucceeded = "0000";

    // ---- working storage ----
    char* area_ = nullptr;
    CommonArea common_;
    StatusBlock sb_;
    SuiteCalls calls_{common_, sb_};
    char session_result_[2] = {'0', '0'};
    Journal journal_;
    // Where every journal record is mirrored (the payment family's
    // integration writer); none when null.
    IntegrationWriter* journal_mirror_ = nullptr;
    TransactionBracket bracket_;  // after the common area, status block and calls it aborts with

private:
    AreaFields fields_;
    bool transaction_checked_ = false;
};

}  // namespace zivuder
