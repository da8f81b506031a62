// corvane-dial check [ENTRY]: every requirement of this user, one line each.
#pragma once
#include <optional>
#include <string>

namespace corvane::dialup::check {

// Prints the lines; 0 when every requirement is met, 1 otherwise.
int RunCheck(const std::optional<std::string>& entry);

}  // namespace corvane::dialup::check
