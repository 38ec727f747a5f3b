// The suite's operation numbers: one counter per company, shared by every
// posting routine, so that each posting (payment, cancellation, disbursement,
// reversal) gets a number of its own.
#pragma once

#include <string>
#include <string_view>

#include "suite/store.h"

namespace zivuder::suite {

// The company's counter raised by one (from 000001; after 999999 it wraps to
// 000001), written back inside the caller's transaction; the new number as 6
// digits. Throws std::runtime_error when the store refuses the write.
std::string next_operation_number(Store& store, std::string_view company);

}  // namespace zivuder::suite
