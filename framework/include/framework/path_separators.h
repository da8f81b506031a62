// The characters that separate the components of the system's file paths.
#pragma once

namespace corvane::framework {
extern const char* const kPathSeparators;
}
