// The pieces the four posting programs (payment, payment reversal, early
// cancellation, cancellation reversal) share word for word: their request
// layout, the forwarding of a cancellation request, the channel-parameter
// lookups, the suite-message raise, the extra-amount gathering and the
// movement check. Each program keeps the storage these work on.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "shared/common_area.h"
#include "shared/field.h"
#include "shared/key_areas.h"
#include "shared/session.h"
#include "shared/suite_call.h"
#include "shared/suite_records.h"

namespace zivuder {

// The request and answer area of the payment family. "payment" fields serve the
// payment and the payment reversal, "cancellation" fields the two cancellation
// programs.
namespace request {
inline constexpr std::size_t size = 8000;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field request_code = f<0, 6>;
inline constexpr Field message_type = f<6, 4>;
inline constexpr Field result_code = f<14, 4>;
inline constexpr Field entity_code = f<20, 4>;
inline constexpr Field answer_client_code = f<24, 20>;  // twelve zeros and the client code
inline constexpr Field client_name = f<44, 35>;
inline constexpr Field answer_spaces = f<79, 35>;
inline constexpr Field first_amount = f<114, 15>;
inline constexpr Field second_channel_key = f<133, 4>;
inline constexpr Field office_code = f<137, 4>;
inline constexpr Field operation_identifier = f<155, 8>;
inline constexpr Field reversed_operation_identifier = f<163, 8>;
inline constexpr Field second_amount = f<171, 15>;
inline constexpr Field payment_reference = f<198, 20>;
inline constexpr Field cancellation_payment_reference = f<201, 20>;
inline constexpr Field answer_part = f<388, 7612>;
inline constexpr Field cancellation_answer_part = f<426, 7574>;

// Request codes of an early cancellation.
inline constexpr std::string_view cancellation_code = "000002";
inline constexpr std::string_view cancellation_by_amount_code = "000003";
bool is_cancellation(const char* area);
}  // namespace request

// Where a posting program answers the six amounts it takes from the posting.
struct AnswerAmountFields {
    Field total;       // all 21 applied amounts
    Field amount_372;  // the four answered one by one
    Field amount_380;
    Field amount_388;
    Field amount_396;
    Field others;  // the 17 others
};
inline constexpr AnswerAmountFields kPaymentAnswerAmounts = {request::f<233, 15>, request::f<248, 15>,
                                                             request::f<263, 15>, request::f<278, 15>,
                                                             request::f<293, 15>, request::f<308, 15>};
inline constexpr AnswerAmountFields kCancellationAnswerAmounts = {request::f<329, 15>, request::f<239, 15>,
                                                                  request::f<254, 15>, request::f<269, 15>,
                                                                  request::f<284, 15>, request::f<299, 15>};

// Loads the suite's module libraries, the shell's list without its own file.
void load_suite_modules();

// The traces of the area: the whole area as the one record of `file`, only
// while the marker file exists.
bool marker_exists(std::string_view marker);
void write_trace(std::string_view marker, std::string_view file, const char* area);

inline constexpr std::string_view kShellMarker = "c:\\zivuder.pista";
inline constexpr std::string_view kForwardInputTrace = "c:\\Zivuder-Input.Txt";
inline constexpr std::string_view kForwardOutputTrace = "c:\\Zivuder-Output.Txt";

// Hands a cancellation request whole to `program` (traced under the shell's
// marker) and cancels it; the program's value is kept in `calls`.
void forward_cancellation(SuiteCalls& calls, std::string_view program, char* area);

// The first step of a posting program's final paragraph: the transaction this
// program began is ended when the suite error flag is "0", else aborted. Two
// things on top of the bare bracket:
// - a failure found after the posting routine ran (posting_called) is aborted
//   even with the flag "0", so a refused request never keeps its posting;
// - an end that failed was followed by the abort, so the request is answered
//   `begin_failure_code` instead of its result; true then.
bool finish_transaction(TransactionBracket& bracket, SuiteCalls& calls, char* area, bool posting_called,
                        std::string_view begin_failure_code);

// A channel-parameter lookup (Opera85, Opera86): company code, entity code,
// "0000" and the last key part; when not found, once more with "0000" as last
// part. True when found; the record then holds it.
bool read_channel_parameter(SuiteCalls& calls, std::string_view routine, Bytes record, char* key_area,
                            std::string_view entity_code, std::string_view last_key_part);

// Puts the message number into the suite message number and calls `routine`
// (sconr53 or Sconr53), which leaves the text in the suite error text.
void raise_suite_message(SuiteCalls& calls, std::string_view number, std::string_view routine = "sconr53");

// True when the suite reports an error: flag not "0" or a text in the error text.
bool suite_reports_error(const CommonArea& common);

// The extra-amount gathering: the amounts of the loan's items whose item type
// is flagged "1". Read errors and a missing item type only stop the adding.
struct ExtraAmount {
    int64_t amount = 0;
    Record<loan_item::size> item;
    KeyAreas<loan_item::key_area_size, loan_item::key_area_size> item_keys;
    Record<item_type::size> type;
    KeyAreas<item_type::key_area_size> type_keys;

    // Whether the posting gathers it: loan bytes 144-147 below "0002" (as
    // text), or an operation of kind "08".
    static bool applies(const Bytes& loan, const Bytes& operation_code);
    void gather(SuiteCalls& calls, const Bytes& loan);
};

// The movement check after a posting of kind "08": the suite's movements of
// the loan on the process date under the operation number, against the posting
// amount plus the extra amount. A difference raises 000009359 or 000009360.
struct MovementCheck {
    int64_t movement_sum = 0;
    int64_t movement_extra_sum = 0;
    Record<movement::size> movement;
    MovementKeyAreas keys;

    void run(SuiteCalls& calls, const Bytes& loan, std::string_view operation_number, int64_t posting_amount,
             int64_t extra_amount, char tax_flag);
};

}  // namespace zivuder
