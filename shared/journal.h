// The operation journal: one record per request ("E") and per answer ("S"),
// inserted through OPERA84, and the writer every transaction program uses.
#pragma once

#include <string_view>

#include "shared/common_area.h"
#include "shared/field.h"
#include "shared/suite_call.h"

namespace zivuder {

class IntegrationWriter;

namespace journal {
inline constexpr std::size_t size = 8142;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field company_code = f<0, 4>;
inline constexpr Field zeros_4 = f<4, 4>;
inline constexpr Field entity_code = f<8, 4>;
inline constexpr Field date = f<12, 8>;
inline constexpr Field time = f<20, 8>;
inline constexpr Field direction = f<28, 1>;  // "E" request, "S" answer
inline constexpr Field sequence = f<29, 3>;
inline constexpr Field operation_number = f<32, 6>;
inline constexpr Field client_code = f<38, 8>;
inline constexpr Field loan_number = f<46, 16>;
inline constexpr Field client_and_loan = f<38, 24>;
inline constexpr Field zeros_62 = f<62, 17>;  // "000" "000" "000" "0000000" "0"
inline constexpr Field message_type = f<79, 4>;
inline constexpr Field operation_identifier = f<83, 9>;
inline constexpr Field description = f<92, 50>;
inline constexpr Field header = f<0, 142>;
inline constexpr Field image = f<142, 8000>;
inline constexpr Field integration_body = f<0, 3500>;

// Key number 1: header bytes 0-3, 38-61, 12-19 and 83-91, 45 characters.
inline constexpr std::size_t search_key_size = 45;
inline constexpr std::size_t second_key_size = 38;
}  // namespace journal

inline constexpr std::string_view kDirectionRequest = "E";
inline constexpr std::string_view kDirectionAnswer = "S";

// Journal record and key areas of one program, kept for the whole request: the
// answer record starts from the request record and only what changes is set.
struct Journal {
    Record<journal::size> record;
    Record<journal::search_key_size> search_key;
    Record<journal::second_key_size> second_key;
    Bytes header() { return record.view(); }
    // The message image: for the programs whose working area it is.
    Bytes image() { return Bytes(record.data() + journal::image.offset, journal::image.length); }
};

// How a program writes its journal.
struct JournalOptions {
    Field entity_code;                         // where the request carries its entity code
    bool copy_image = true;                    // copy the area into the image before inserting
    IntegrationWriter* integration = nullptr;  // mirror each insert, or none
};

// The journal sequence stops at "999": when every value up to it collides the
// write gives up without another insert, and the request goes on.
void write_operation_journal(Journal& journal, const char* area, CommonArea& common, StatusBlock& sb, SuiteCalls& calls,
                             const JournalOptions& options);

}  // namespace zivuder
