/*
 * Traces the same area on both sides of the call, so the second trace shows what the called
 * program left there.
 */
#include "shared/forwarding.h"

#include "shared/suite_modules.h"

namespace zivuder {

void forward_cancellation(SuiteCalls& calls, Trace& trace, std::string_view program, char* area) {
    load_suite_modules();
    trace.write(kShellMarker, kShellInputTrace, area);
    calls.direct(program, {area});
    calls.cancel(program);
    trace.write(kShellMarker, kShellOutputTrace, area);
}

}  // namespace zivuder
