// The integration file: a record mirrored into the suite's integration file
// through the record manager's entry after each journal entry (or loan update),
// when the common area's integration switch asks for it.
#pragma once

#include <string_view>

#include "shared/common_area.h"
#include "shared/field.h"
#include "shared/suite_call.h"

namespace zivuder {

namespace integration {
inline constexpr std::size_t size = 3571;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field prefix = f<0, 18>;
inline constexpr Field first_name = f<18, 10>;
inline constexpr Field date = f<28, 8>;
inline constexpr Field time = f<36, 8>;
inline constexpr Field record_code = f<44, 2>;
inline constexpr Field sequence = f<46, 5>;
inline constexpr Field second_name = f<51, 10>;
inline constexpr Field key = f<0, 61>;
inline constexpr Field body = f<61, 3500>;
inline constexpr Field first_number = f<3561, 5>;  // packed decimal of 9 digits
inline constexpr Field second_number = f<3566, 5>;
inline constexpr std::size_t open_key_size = 44;
}  // namespace integration

class IntegrationWriter {
public:
    IntegrationWriter(CommonArea& common, SuiteCalls& calls) : common_(common), calls_(calls) {}

    Record<integration::size> record;

    // The caller's part of the head: names, process date, time, code, body.
    void set_head(std::string_view first_name, std::string_view date, std::string_view time,
                  std::string_view record_code, std::string_view second_name, std::string_view body);

    // integration-record, followed by integra-by-system.
    void integration_record();

    // A file the record manager keeps reporting closed is reopened this many
    // times for one write; then the failure is reported like any other.
    static constexpr int kMaxReopens = 3;

private:
    void integra_by_system();
    // Opens the file for one write kind; false (reported) when the open fails.
    bool open_file(char& open_flag, std::string_view identification);
    // One insert; the record manager's status comes back.
    uint16_t insert();
    // Inserts with the sequence raised on duplicates; returns the final status.
    uint16_t insert_raising_sequence();
    void report(std::string_view identification, uint16_t operation, uint16_t status);
    uint16_t btrv(uint16_t operation, char* key_buffer);

    CommonArea& common_;
    SuiteCalls& calls_;
    char first_write_open_ = '0';
    char second_write_open_ = '0';
};

}  // namespace zivuder
