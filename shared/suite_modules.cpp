/*
 * Passes the static module list, past its first entry, to the runtime.
 */
#include "shared/suite_modules.h"

#include "runtime/runtime.h"

namespace zivuder {

void load_suite_modules() { rt::load_libraries({suite_modules_begin(), kSuiteModuleCount}); }

}  // namespace zivuder
