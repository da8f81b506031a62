// An attempt's record told in words for the person who met the failure:
// what happened, what to do about it, and which section of the help is about
// that kind of failure.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "attempt/attempt_record.h"

namespace corvane::platform::attempt {

struct Account {
  std::string happened;              // the first sentence: the cause
  std::vector<std::string> details;  // what else the attempt showed
  std::string fix;
  std::string section;  // the id of the help section for this kind of failure
};

// Nothing when the record holds nothing to tell (no dial, no settings problem).
std::optional<Account> Explain(const Attempt& attempt);

}  // namespace corvane::platform::attempt
