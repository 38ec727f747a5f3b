#include "shared/suite_modules.h"

#include "runtime/runtime.h"

namespace zivuder {

void load_suite_modules() {
    for (std::size_t i = 0; i < kSuiteModuleCount; ++i) rt::load_library(suite_modules_begin()[i]);
}

}  // namespace zivuder
