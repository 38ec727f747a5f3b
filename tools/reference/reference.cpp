#include "tools/reference/reference.h"

#include "shared/trace.h"

namespace zivuder::reference {

// Appended piece by piece: a literal before a temporary string has GCC 12 at
// -O3 warn falsely of an overlapping copy.
std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(text).push_back('"');
    return out;
}

std::string shell_traces() {
    return "While the marker file " + quoted(kShellMarker) +
           " exists, the shell writes the request's first 46 characters, followed by spaces, to " +
           quoted(kShellInputTrace) + " before the call and again to " + quoted(kShellOutputTrace) +
           " after it, one 8000-character record each.";
}

}  // namespace zivuder::reference
