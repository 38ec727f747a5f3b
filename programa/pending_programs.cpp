// Entries of the transaction programs not yet written. Each answers as a
// platform error instead of running; writing a program means deleting its line
// here and defining its entry with ZIVUDER_PROGRAM in the program's own file.
#include "runtime/runtime.h"

namespace {

int32_t not_built(const char* program_name, void* area) noexcept {
    if (area == nullptr) return zivuder::rt::kNullArea;
    return zivuder::rt::guarded(program_name,
                                []() -> int32_t { throw zivuder::rt::PlatformError("program not built"); });
}

}  // namespace

#define ZIVUDER_PENDING_PROGRAM(program_name, Export)                                              \
    extern "C" ZIVUDER_EXPORT int32_t Export(void* area) { return not_built(program_name, area); } \
    ZIVUDER_OWN_PROGRAM(program_name, Export)

ZIVUDER_PENDING_PROGRAM("Zivuder-Extornar-Pago-KZV", ZIVUDER0EXTORNAR0PAGO0KZV);
ZIVUDER_PENDING_PROGRAM("Zivuder-Registrar-Cancel-KZV", ZIVUDER0REGISTRAR0CANCEL0KZV);
ZIVUDER_PENDING_PROGRAM("Zivuder-Extornar-Cancel-KZV", ZIVUDER0EXTORNAR0CANCEL0KZV);
