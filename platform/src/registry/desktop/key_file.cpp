/*
 * Finds one value in a key file's text in a single forward pass. The only state kept is whether
 * the current line lies inside the wanted group. Each line is trimmed of spaces, tabs and carriage
 * returns before it is examined, so CRLF files read like LF ones.
 */
#include "registry/desktop/key_file.h"

#include "platform/hive_registry.h"

namespace corvane::platform::desktop {
namespace {

std::string_view Trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\r";
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<std::string> KeyFileValue(std::string_view text, std::string_view group,
                                        std::string_view key, KeyCase keyCase) {
  bool inGroup = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    // Every header line re-decides membership, so a group written twice is searched in both parts.
    // Group names compare exactly, case included.
    if (line.front() == '[' && line.back() == ']') {
      inGroup = line.substr(1, line.size() - 2) == group;
      continue;
    }
    const auto equals = line.find('=');
    // Key lines before any header, or lines without '=', are skipped.
    if (!inGroup || equals == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, equals));
    const bool matches = keyCase == KeyCase::Ignored ? EqualNoCase(name, key) : name == key;
    // The first match wins: with "Exec=a" then "Exec=b" in the group, "a" is returned. An empty
    // value after '=' gives an empty string, not none.
    if (matches) return std::string(Trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace corvane::platform::desktop
