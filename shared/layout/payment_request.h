// The request and answer area of the payment family: the payment, the early
// cancellation and their two reversals. "payment" fields serve the payment and
// the payment reversal, "cancellation" fields the two cancellation programs.
#pragma once

#include <cstddef>
#include <string_view>

#include "shared/layout/field.h"

namespace zivuder {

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
inline bool is_cancellation(std::string_view request_code) {
    return request_code == cancellation_code || request_code == cancellation_by_amount_code;
}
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

}  // namespace zivuder
