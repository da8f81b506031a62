// Windows-style paths handed to platform services, turned into Linux paths.
#pragma once
#include <string>
#include <string_view>

namespace corvane::platform {

// A backslash is a directory separator: "C:\dir\x" is not expected here, but
// the current directory plus "\current.cfg" and ".\install\disk1\Setup.exe"
// are, and name files below the current directory. The current directory
// itself is a real folder name, in which a backslash is a character like any
// other: a path that starts with it keeps that part as it is.
std::string ToLinuxPath(const char* windowsPath);

// The same against a given current directory, for the rule alone.
std::string ToLinuxPath(std::string_view windowsPath, std::string_view currentDirectory);

}  // namespace corvane::platform
