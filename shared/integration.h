// The integration-file writer: a record mirrored into the suite's integration
// file through the record manager's entry after each journal entry (or loan
// update), when the common area's integration switch asks for it.
#pragma once

#include <string_view>

#include "shared/layout/integration_record.h"
#include "shared/suite_call.h"

namespace zivuder {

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
