// The forwarding of an early-cancellation request by the payment program and
// by the payment-reversal program to their cancellation twins.
#pragma once

#include <string_view>

#include "shared/suite_call.h"
#include "shared/trace.h"

namespace zivuder {

// Loads the suite's modules, hands the area whole to `program` (traced before
// and after under the shell's marker) and cancels it; the program's value is
// kept in `calls`.
void forward_cancellation(SuiteCalls& calls, Trace& trace, std::string_view program, char* area);

}  // namespace zivuder
