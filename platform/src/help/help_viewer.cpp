// WinHelpA on Linux: there is no Windows help viewer. A help file that is
// there is handed to the desktop's opener, which shows it with whatever the
// user has for that kind of file; otherwise the help page that ships with the
// programs for that file opens in the default browser. The context number
// has no meaning to either; the page opens at its start. When no browser can
// show the page (none registered, none that starts, or windows drawn in a
// terminal without a display), the user is told where the page is, to open
// it by other means.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "help/attempt_page.h"
#include "help_page.h"
#include "install_layout/install_layout.h"
#include "platform/paths.h"
#include "process/browser_start.h"
#include "process/program_starter.h"
#include "real_services.h"
#include "win32/help.h"

namespace corvane::platform::real {
namespace {

constexpr const char* kOpener = "xdg-open";
constexpr const char* kCaption = "Windows Help";

bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string CurrentDirectory() {
  std::string path(256, '\0');
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

std::string ProgramDirectory() {
  const std::string program = corvane::layout::ProgramFile();
  return program.substr(0, program.find_last_of('/'));
}

// The file as given, relative to the current directory, then beside the
// program. Found files come back as absolute paths, so the opener does not
// depend on its own working directory.
std::string FindHelpFile(const std::string& name) {
  if (name.empty()) return {};
  if (name.front() == '/') return IsFile(name) ? name : std::string();
  for (const std::string& directory : {CurrentDirectory(), ProgramDirectory()}) {
    if (directory.empty()) continue;
    std::string candidate = directory + "/" + name;
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

enum class PageShown { NoPage, Shown, NotShown };

// Why the page could not be shown, or "" once a browser shows it.
std::string ShowPage(const std::string& url) {
  // Dialogs in a terminal hold it: a browser could not run beside them, and
  // without a display there is nowhere else to show the page.
  if (WindowsAreInTerminal() && !HaveDisplay()) return "there is no display, and this terminal shows the dialogs";
  std::string why = "no web browser is registered for .html pages";
  const std::vector<std::string> browser = BrowserCommandFor(url);
  if (!browser.empty()) {
    why = WhyNotStarted(browser.front(), StartProgramWatched(browser));
    if (why.empty()) return {};
    why = "the web browser " + browser.front() + " did not start: " + why;
  }
  const std::string opener = WhyNotStarted(kOpener, StartProgramWatched({kOpener, url}));
  if (opener.empty()) return {};
  return why + "; the desktop's opener " + kOpener + " did not start either: " + opener;
}

// After a failed attempt the page opens with what happened and the fix,
// followed by the matching section of the page asked for.
PageShown OpenHelpPage(HWND owner, const std::string& helpFile) {
  const std::string installed = FindHelpPage(helpFile);
  const std::string attemptPage = WriteAttemptPage(installed);
  const std::string page = attemptPage.empty() ? installed : attemptPage;
  if (page.empty()) return PageShown::NoPage;
  const std::string why = ShowPage(FileUrl(page));
  if (why.empty()) return PageShown::Shown;
  // The page's first words are what the user came for: the box says them too.
  const std::string brief = attemptPage.empty() ? std::string() : AttemptInBrief() + "\n\n";
  const std::string text =
      brief + "The help is the page\n" + page + "\nOpen it in a web browser (" + why + ").";
  NotifyUser(owner, text.c_str(), kCaption);
  return PageShown::NotShown;
}

class DesktopHelp final : public Help {
 public:
  BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, ULONG_PTR /*data*/) override {
    // Nothing is kept open between calls, so there is nothing to close.
    if (command == HELP_QUIT) return TRUE;
    const std::string given = helpFile ? helpFile : "";
    const std::string linuxPath = ToLinuxPath(given.c_str());
    const std::string found = FindHelpFile(linuxPath);
    if (!found.empty() && StartProgram({kOpener, found}) == kStarted) return TRUE;
    const PageShown page = OpenHelpPage(owner, linuxPath);
    if (page != PageShown::NoPage) return page == PageShown::Shown;
    const std::string text = "Cannot find the " + given + " file.";
    NotifyUser(owner, text.c_str(), kCaption);
    return FALSE;
  }
};

}  // namespace

Help& TheHelp() {
  static DesktopHelp help;
  return help;
}

}  // namespace corvane::platform::real
