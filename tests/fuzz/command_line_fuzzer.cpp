// Windows command lines. Input: a command line, a line feed, an argument.
// Properties: arguments joined by JoinWindowsCommandLine split back into the
// same arguments; and the launcher's appended device URL comes out of the
// splitter as exactly that text, as a new last argument behind a blank or
// completing the last one otherwise, with every earlier argument unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/command_line_argument.h"
#include "fuzz_check.h"
#include "platform/desktop_browser.h"
#include "process/command_line.h"

namespace {

using corvane::platform::real::SplitCommandLine;

void CheckJoinRoundTrip(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  corvane::fuzz::Check(SplitCommandLine(corvane::platform::JoinWindowsCommandLine(arguments)) == arguments,
              "joined arguments split back into themselves");
}

void CheckAppendedArgument(const std::string& line, const std::string& argument) {
  const std::vector<std::string> before = SplitCommandLine(line);
  std::vector<std::string> expected = before;
  if (!argument.empty()) {
    // A plain letter behind the line shows whether text there completes the
    // last argument or starts a new one.
    const bool completesLast = !before.empty() && SplitCommandLine(line + "x").size() == before.size();
    if (completesLast) {
      expected.back() += argument;
    } else {
      expected.push_back(argument);
    }
  }
  const CString appended = WithArgumentAppended(CString(line.c_str()), CString(argument.c_str()));
  corvane::fuzz::Check(SplitCommandLine(static_cast<const char*>(appended)) == expected,
              "the appended argument arrives exactly as given");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view fields[2];
  if (!corvane::fuzz::SplitFields(std::string_view(reinterpret_cast<const char*>(data), size), fields)) return 0;
  const std::string line(corvane::fuzz::UpToNul(fields[0]));
  const std::string argument(corvane::fuzz::UpToNul(fields[1]));
  CheckJoinRoundTrip(SplitCommandLine(line));
  CheckJoinRoundTrip(SplitCommandLine(argument));
  // Settings values never start with a blank: the profile reader trims them.
  if (argument.empty() || (argument.front() != ' ' && argument.front() != '\t')) {
    CheckAppendedArgument(line, argument);
  }
  return 0;
}
