// The request and answer area of the three disbursement programs: a 68-byte
// head and the answer block from byte 68, with three answer entries of 287
// bytes. Offsets are 0-based; digits are zero-padded, characters space-padded.
#pragma once

#include <cstddef>
#include <string_view>

#include "shared/layout/field.h"

namespace zivuder {

namespace disbursement {
inline constexpr std::size_t size = 8000;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

// Head.
inline constexpr Field head = f<0, 68>;
inline constexpr Field request_code = f<0, 6>;  // travels into the journal only
inline constexpr Field message_type = f<6, 4>;
inline constexpr Field search_key = f<10, 20>;  // its last 12 characters are the credit number
inline constexpr Field head_30 = f<30, 4>;
inline constexpr Field return_code = f<34, 4>;
inline constexpr Field head_38 = f<38, 2>;
inline constexpr Field entity_code = f<40, 4>;
inline constexpr Field head_44 = f<44, 4>;
inline constexpr Field head_48 = f<48, 4>;
inline constexpr Field operation_identifier = f<44, 8>;  // head fields 44 and 48
inline constexpr Field head_52 = f<52, 4>;
inline constexpr Field head_56 = f<56, 4>;
inline constexpr Field reversed_identifier = f<52, 8>;  // head fields 52 and 56: the disbursement to reverse
inline constexpr Field head_60 = f<60, 4>;
inline constexpr Field head_64 = f<64, 4>;

// Answer block, client part.
inline constexpr Field answer_68 = f<68, 2>;  // "00"
inline constexpr Field answer_70 = f<70, 1>;  // "1"
inline constexpr Field answer_71 = f<71, 9>;  // nine zeros
inline constexpr Field currency_indicator = f<80, 1>;
inline constexpr Field amount = f<81, 15>;     // availability (inquiry), amount to disburse (registration)
inline constexpr Field answer_96 = f<96, 11>;  // eleven zeros
inline constexpr Field class_digit = f<107, 1>;
inline constexpr Field client_name = f<108, 60>;
inline constexpr Field client_name_1 = f<108, 20>;
inline constexpr Field client_name_2 = f<128, 20>;
inline constexpr Field client_name_3 = f<148, 20>;
inline constexpr Field document_indicator = f<168, 2>;  // "01" first document, "02" second
inline constexpr Field document_number = f<170, 15>;
inline constexpr Field after_entries = f<355, 7645>;  // beyond the registration's first entry

// Answer entries: three of 287 bytes at 185, 472 and 759.
inline constexpr std::size_t first_entry = 185;
inline constexpr std::size_t entry_size = 287;
inline constexpr std::size_t entries = 3;
inline constexpr std::size_t entry_offset(std::size_t entry) { return first_entry + entry * entry_size; }
// The first entry's field at 85 (bytes 270-273): the registration's second channel key.
inline constexpr Field second_channel_key = f<270, 4>;
// The first entry's fields at 131, 135, 149 and 151 (bytes 316-339).
inline constexpr Field entry_316 = f<316, 24>;
inline constexpr Field client_field_316 = f<316, 4>;  // takes client record bytes 592-595
}  // namespace disbursement

// The fields of an answer entry, relative to its start, with the character the
// programs initialise them with. Field 60 is spaces in the inquiry's entries
// and "00" in the registration's and the reversal's.
namespace answer_entry {
struct EntryField {
    Field field;
    char initial;
};
inline constexpr std::size_t size = disbursement::entry_size;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field field_60 = f<60, 2>;
inline constexpr Field field_109 = f<109, 2>;
inline constexpr std::size_t through_155 = 170;         // end of the field at 155
inline constexpr std::size_t first_client_field = 131;  // the fields at 131-151
inline constexpr std::size_t last_client_field = 151;

inline constexpr EntryField fields[] = {
    {f<0, 60>, ' '},   {field_60, ' '},   {f<62, 15>, ' '},  {f<77, 8>, '0'},   {f<85, 4>, ' '},
    {f<89, 20>, ' '},  {field_109, '0'},  {f<111, 12>, '0'}, {f<123, 8>, '0'},  {f<131, 4>, ' '},
    {f<135, 14>, '0'}, {f<149, 2>, '0'},  {f<151, 4>, '0'},  {f<155, 15>, '0'}, {f<170, 3>, '0'},
    {f<173, 9>, '0'},  {f<182, 1>, '0'},  {f<183, 15>, '0'}, {f<198, 11>, '0'}, {f<209, 1>, '0'},
    {f<210, 20>, ' '}, {f<230, 20>, ' '}, {f<250, 20>, ' '}, {f<270, 2>, '0'},  {f<272, 15>, ' '},
};
}  // namespace answer_entry

}  // namespace zivuder
