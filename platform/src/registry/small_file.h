// Reading the small text files the registry is made from.
#pragma once
#include <filesystem>
#include <cstdint>
#include <string>

#include "common/errno_or.h"

namespace corvane::platform::registry {

// Hive and desktop files are a few kilobytes; anything past this limit is
// not such a file and is not read into memory.
inline constexpr std::uintmax_t kLargestReadableFile = 16u * 1024 * 1024;

// The whole content of a regular file, or the errno that kept it: ENOENT
// when it is missing, EISDIR or EINVAL when it is not a regular file, EFBIG when it is
// larger than the limit, any other when it cannot be read.
ErrnoOr<std::string> ReadSmallFile(const std::filesystem::path& path);

}  // namespace corvane::platform::registry
