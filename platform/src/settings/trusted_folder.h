// Opening the user's own folder without being led into someone else's.
#pragma once
#include <filesystem>
#include <string>

namespace corvane::platform::settings {

// A descriptor of the directory `path` (absolute), made with mode 0700 where
// it or a folder above it is missing. A symbolic link on the way is followed
// only when it belongs to this user or to root; the directory itself must
// belong to this user and be writable by no one else. -1 and `why` otherwise.
int OpenOwnFolder(const std::filesystem::path& path, std::string& why);

}  // namespace corvane::platform::settings
