// Writing a whole buffer to a non-blocking descriptor from a relay thread.
#pragma once
#include <cstddef>

namespace corvane::demo {

// Writes every byte, waiting while the descriptor is full; false once it fails.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace corvane::demo
