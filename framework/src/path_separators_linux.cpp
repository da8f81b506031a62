/*
 * Sets forward slash as the only character that separates path components.
 */
#include "framework/path_separators.h"

namespace corvane::framework {
const char* const kPathSeparators = "/";
}
