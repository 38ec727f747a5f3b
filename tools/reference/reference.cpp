#include "tools/reference/reference.h"

#include "shared/trace.h"

namespace zivuder::reference {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string shell_traces() {
    return "While the marker file " + quoted(kShellMarker) +
           " exists, the shell writes the request's first 46 characters, followed by spaces, to " +
           quoted(kShellInputTrace) + " before the call and again to " + quoted(kShellOutputTrace) +
           " after it, one 8000-character record each.";
}

}  // namespace zivuder::reference
