// Included right before a program's source, so that the reference compiles
// the program's own tables and constants: the program's exported entry and
// its place in the program table are left out.
#include "runtime/runtime.h"

#undef ZIVUDER_PROGRAM
#define ZIVUDER_PROGRAM(Class, program_name, Export) static_assert(sizeof(Class) > 0)
