// WinExec on Linux: the command line split by the Windows rules, the program
// name's backslashes read as directory separators, the program started
// directly. No shell ever sees the line, so a URL with ';', '$', '&', quotes
// or backticks reaches the program as plain text. The show command has no
// counterpart here: the program opens its windows as it always does.
// The registered web browser is watched as it starts: its failure is the
// user's to know, as no caller of WinExec shows it.
#include "process/browser_start.h"
#include "process/command_line.h"
#include "process/program_starter.h"
#include "platform/paths.h"
#include "real_services.h"

namespace corvane::platform::real {
namespace {

class LinuxProcesses final : public Processes {
 public:
  UINT WinExec(LPCSTR commandLine, UINT /*show*/) override {
    std::vector<std::string> arguments = SplitCommandLine(commandLine ? commandLine : "");
    if (arguments.empty()) return kFileNotFound;
    const bool browser = IsRegisteredBrowser(arguments[0]);
    arguments[0] = ToLinuxPath(arguments[0].c_str());
    if (browser) return OpenPageInBrowser(arguments);
    return StartProgram(arguments);
  }
};

}  // namespace

Processes& TheProcesses() {
  static LinuxProcesses processes;
  return processes;
}

}  // namespace corvane::platform::real
