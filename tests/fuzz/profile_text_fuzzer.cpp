// Profile (INI) text and its write path. Input: section, key and value on the
// first three lines, the file's bytes after them. Properties of a write that
// the format can hold: the value reads back as it reads from a file holding
// nothing else; every other value of the file reads as before; and every byte
// outside the one line that was rewritten or added stays where it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/no_case.h"
#include "profile/profile_text.h"

namespace {

using namespace corvane::platform;
using namespace corvane::platform::real;

// Common prefix and suffix of the two texts cover all of `before` but part of
// at most one line: what is gone holds no line feed.
bool OnlyOneLineChanged(std::string_view before, std::string_view after) {
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  return before.substr(prefix, before.size() - prefix - suffix).find('\n') == std::string_view::npos;
}

// `after` is `before` without one whole line (the one where they part), or
// `before` itself.
bool OneWholeLineRemoved(std::string_view before, std::string_view after) {
  if (before == after) return true;
  std::size_t differs = 0;
  while (differs < after.size() && before[differs] == after[differs]) ++differs;
  const std::size_t lineFeed = before.rfind('\n', differs == 0 ? 0 : differs - 1);
  const std::size_t begin = differs == 0 || lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
  const std::size_t next = before.find('\n', begin);
  const std::size_t end = next == std::string_view::npos ? before.size() : next + 1;
  return after == std::string(before.substr(0, begin)) + std::string(before.substr(end));
}

void CheckOtherValuesKept(std::string_view before, std::string_view after, std::string_view section,
                          std::string_view key) {
  for (const std::string& s : ProfileSectionNames(before)) {
    for (const std::string& k : ProfileKeyNames(before, s).value_or(std::vector<std::string>{})) {
      if (EqualNoCase(s, section) && EqualNoCase(k, key)) continue;
      corvane::fuzz::Check(FindProfileValue(after, s, k) == FindProfileValue(before, s, k),
                  "every other value reads as before");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view fields[4];
  if (!corvane::fuzz::SplitFields(std::string_view(reinterpret_cast<const char*>(data), size), fields)) return 0;
  const std::string_view section = corvane::fuzz::UpToNul(fields[0]);
  const std::string_view key = corvane::fuzz::UpToNul(fields[1]);
  const std::string_view value = corvane::fuzz::UpToNul(fields[2]);
  const std::string_view text = fields[3];
  if (!ProfileCanHoldSection(section) || !ProfileCanHoldKey(key) || !ProfileCanHoldValue(value)) return 0;

  const std::string written = WithProfileValue(text, section, key, value);
  const std::string alone = "[" + std::string(section) + "]\n" + std::string(key) + "=" + std::string(value) + "\n";
  corvane::fuzz::Check(FindProfileValue(written, section, key) == FindProfileValue(alone, section, key),
              "the written value reads back");
  corvane::fuzz::Check(FindProfileValue(written, section, key).has_value(), "the written key is found");
  CheckOtherValuesKept(text, written, section, key);
  corvane::fuzz::Check(OnlyOneLineChanged(text, written), "every other byte is kept");

  const std::string removed = WithoutProfileKey(written, section, key);
  CheckOtherValuesKept(written, removed, section, key);
  corvane::fuzz::Check(OneWholeLineRemoved(written, removed), "a deletion removes one whole line only");
  return 0;
}
