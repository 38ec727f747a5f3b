// A module library with an import of its own: it loads only when ZivDep.dll
// is found beside it.
#include <cstdint>

extern "C" __declspec(dllimport) int32_t ZivDepValue();

extern "C" __declspec(dllexport) int32_t ZivDepUserValue() { return ZivDepValue() + 1; }
