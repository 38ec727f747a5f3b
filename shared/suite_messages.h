// The suite's numbered messages and its error report in the common area.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/suite_call.h"

namespace zivuder {

// Puts the message number into the suite message number and calls `routine`
// (sconr53 or Sconr53), which leaves the text in the suite error text.
void raise_suite_message(SuiteCalls& calls, std::string_view number, std::string_view routine = "sconr53");

// The suite's error report (SCONR31) of a record that could not be written:
// who failed (8 characters), the record manager's operation and status.
void report_record_failure(SuiteCalls& calls, std::string_view identification, uint16_t operation, uint16_t status);

// True when the suite reports an error: flag not "0" or a text in the error text.
bool suite_reports_error(const CommonArea& common);

// Before a posting: suite error text all spaces, suite message number zeros.
void clear_suite_message(const CommonArea& common);

// An operation number a posting routine returned: six digits, not all zero.
// A posting reported done without one posted nothing a reversal could name.
bool is_operation_number(std::string_view number);

}  // namespace zivuder
