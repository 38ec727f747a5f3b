// The suite session start every transaction program begins with, and the
// reference key the suite keeps references and credit numbers under.
#pragma once

#include <array>
#include <string_view>

#include "shared/layout/common_area.h"
#include "shared/suite_call.h"

namespace zivuder {

// session-start: session user code "00000001", calling program "Zivuder",
// then sconr136 with the session result, cancelled after the call.
void session_start(CommonArea& common, SuiteCalls& calls, char (&session_result)[2]);

// build-reference-key: the last twelve characters of the 20-character payment
// reference, each as a digit. A character that is not a digit becomes the
// digit of its low four bits ("A" is 1, a space 0; see numbers.h).
std::array<char, 12> build_reference_key(std::string_view payment_reference);

}  // namespace zivuder
