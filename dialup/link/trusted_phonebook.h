// The phonebook a privileged connection process may take entries from: the
// system one, and only while no one but root can have written it.
#pragma once
#include <string>

#include "dialup/phonebook.h"

namespace corvane::dialup {

constexpr const char* kSystemPhonebook = "/etc/corvane/phonebook.ini";

// Finds `name` in `path` when the file and every folder above it belong to
// root and nobody else may write them (symbolic links on the way count
// when root owns them, and their targets are checked the same way);
// otherwise a Lookup whose problem names what is wrong (error 623, as for
// an entry that is not there). The file is read with the caller's rights.
Lookup FindEntryInTrustedPhonebook(const std::string& name, const std::string& path);

}  // namespace corvane::dialup
