// Who may dial: members of both `dip` (may run the privileged connection
// program) and `dialout` (may open the serial lines).
#pragma once
#include <string>
#include <vector>

namespace corvane::setup {

inline constexpr const char* kDialGroups[] = {"dip", "dialout"};

// "" when `user` is an account of this system, else a sentence.
std::string UnknownUser(const std::string& user);

// Adds `user` to both groups with Debian's adduser (usermod where there is
// none); "" or what failed, with the tool's own words.
std::string AddToDialGroups(const std::string& user);

// The users in both groups, as the group database has them now.
std::vector<std::string> Dialers();

}  // namespace corvane::setup
