#include "framework/path_separators.h"

namespace corvane::framework {
// The system takes either; its own paths use the backslash.
const char* const kPathSeparators = "\\/";
}
