// Desktop files: mimeapps.list text and desktop-entry Exec lines. Input: an
// Exec value, a line feed, then the text of a key file. Properties: the
// arguments of an Exec line, joined into a Windows command line, split back
// into themselves; a key file value never spans a line; the IDs a
// mimeapps.list names are whole IDs (not empty, no ';', no line break).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/desktop_browser.h"
#include "process/command_line.h"
#include "registry/desktop/key_file.h"
#include "registry/desktop/mime_defaults.h"

namespace {

using namespace corvane::platform;

void CheckExecLine(std::string_view exec) {
  const auto arguments = ExpandDesktopExec(exec);
  if (!arguments) return;
  corvane::fuzz::Check(!arguments->empty(), "an Exec line that expands names a program");
  corvane::fuzz::Check(real::SplitCommandLine(JoinWindowsCommandLine(*arguments)) == *arguments,
              "an Exec line's arguments survive the Windows command line");
}

void CheckKeyFile(std::string_view text) {
  for (const char* key : {"Exec", "Type", "text/html"}) {
    for (const char* group : {"Desktop Entry", "Default Applications"}) {
      const auto value = desktop::KeyFileValue(text, group, key, desktop::KeyCase::Ignored);
      corvane::fuzz::Check(!value || value->find('\n') == std::string::npos, "a value stays on its line");
    }
  }
  for (const std::string& id : desktop::DefaultApplications(text, "text/html")) {
    corvane::fuzz::Check(!id.empty() && id.find_first_of(";\n") == std::string::npos, "IDs are whole IDs");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view fields[2];
  if (!corvane::fuzz::SplitFields(std::string_view(reinterpret_cast<const char*>(data), size), fields)) return 0;
  CheckExecLine(fields[0]);
  CheckKeyFile(fields[1]);
  return 0;
}
