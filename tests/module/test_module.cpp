// A module library for the runtime tests, loaded by name as "ZivTestMod.dll":
// a mixed-case routine, two routines whose names differ only in case, and the
// cancel notification.
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define TEST_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
char last_cancel[64] = {};
}

TEST_MODULE_EXPORT int32_t MixedCaseRoutine(void*) { return 11; }
TEST_MODULE_EXPORT int32_t Sconr53() { return 1; }
TEST_MODULE_EXPORT int32_t sconr53() { return 2; }

TEST_MODULE_EXPORT void zivuder_on_cancel(const char* name) { std::strncpy(last_cancel, name, sizeof last_cancel - 1); }

// Copies the name of the last routine cancelled into `out` (64 bytes).
TEST_MODULE_EXPORT int32_t zivtestmod_last_cancel(void* out) {
    std::memcpy(out, last_cancel, sizeof last_cancel);
    return 0;
}
