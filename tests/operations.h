// The library's exported entries, as a channel application calls them: through
// the public header.
#pragma once

#include "zivuder.h"
