// A module library that another one imports (tests/win32/dep_user_module.cpp);
// both live in a directory of their own, away from the test program.
#include <cstdint>

extern "C" __declspec(dllexport) int32_t ZivDepValue() { return 42; }
