/*
 * Opens a page in the registered web browser and makes sure the user learns the outcome.
 * OpenPageInBrowser either defers a text browser until the terminal is free or starts the browser
 * watched. WhyNotStarted turns the resulting WatchedStart into a reason in words, which is empty
 * on success. FallBack then runs an installed text browser later, or tells the user through
 * NotifyUser. RunInTerminal is the deferred step: it spawns the text browser in the foreground and
 * waits for it.
 */
#include "process/browser_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "help/help_page.h"
#include "platform/services.h"
#include "process/command_line.h"
#include "process/program_lookup.h"

extern char** environ;

namespace corvane::platform::real {
namespace {

constexpr const char* kCaption = "Web Browser";
constexpr const char* kTextBrowsers[] = {"w3m", "lynx", "elinks", "links"};
constexpr const char* kTextBrowserList = "w3m, lynx, elinks or links";

// Everything after the last '/': "/usr/bin/w3m" gives "w3m". A name with no '/' comes back whole,
// since npos + 1 wraps to 0.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A variable set to the empty string counts as unset.
bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Any result other than the three named ones, kOutOfResources included, reads as a lack of
// resources.
std::string Describe(UINT result) {
  switch (result) {
    case kFileNotFound: return "the program is not installed";
    case kPathNotFound: return "the folder it should be in does not exist";
    case kNotAProgram: return "the file cannot be run as a program";
    default: return "the system has no resources left to start it";
  }
}

// A signal is named by its number and strsignal text; otherwise the exit status is given, so exit
// 1 gives "it ended at once with exit status 1".
std::string DescribeEarlyEnd(int waitStatus) {
  if (WIFSIGNALED(waitStatus)) {
    return std::string("it was ended at once by signal ") + std::to_string(WTERMSIG(waitStatus)) + " (" +
           ::strsignal(WTERMSIG(waitStatus)) + ")";
  }
  return "it ended at once with exit status " + std::to_string(WEXITSTATUS(waitStatus));
}

// Runs the text browser on the URL in the foreground of the terminal and
// waits for the user to leave it. Like system(), the caller ignores the
// terminal's interrupt keys meanwhile: they are meant for the browser.
void RunInTerminal(const std::string& path, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // The pointers refer into the by-value copy `arguments`, which lives until the spawn and the
  // wait are over.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, interrupts;
  sigemptyset(&none);
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGQUIT);
  sigaddset(&interrupts, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Ignored dispositions would pass to the browser across exec. Resetting SIGINT, SIGQUIT and
  // SIGPIPE to default and clearing the mask gives the browser working interrupt keys while this
  // process ignores them.
  posix_spawnattr_setsigdefault(&attributes, &interrupts);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  struct sigaction ignore = {}, savedInt = {}, savedQuit = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &savedInt);
  ::sigaction(SIGQUIT, &ignore, &savedQuit);
  pid_t browser = 0;
  const int error = ::posix_spawn(&browser, path.c_str(), nullptr, &attributes, argv.data(), environ);
  if (error != 0) {
    std::fprintf(stderr, "%s: cannot start %s: %s\n", program_invocation_short_name, path.c_str(),
                 std::strerror(error));
  } else {
    while (::waitpid(browser, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ::sigaction(SIGINT, &savedInt, nullptr);
  ::sigaction(SIGQUIT, &savedQuit, nullptr);
  posix_spawnattr_destroy(&attributes);
}

void RunLaterInTerminal(const std::string& path, const std::vector<std::string>& arguments) {
  // The lambda captures copies of both, since it runs after the caller's strings may be gone.
  RunOnceTheTerminalIsFree([path, arguments] { RunInTerminal(path, arguments); });
}

// The browser could not show the page: in a terminal a text browser takes
// over when there is one; otherwise the user is told, with what to do.
UINT FallBack(const std::string& browser, const std::string& url, const std::string& why) {
  const std::string failed = "The web browser " + browser + " could not show " + url + ": " + why + ".";
  if (WindowsAreInTerminal()) {
    const std::string textBrowser = FindTextBrowser();
    if (!textBrowser.empty()) {
      std::fprintf(stderr, "%s: %s Showing it in %s instead.\n", program_invocation_short_name, failed.c_str(),
                   BaseName(textBrowser).c_str());
      // The text browser gets its base name as argv[0] and the URL as its only argument.
      RunLaterInTerminal(textBrowser, {BaseName(textBrowser), url});
      return kStarted;
    }
    const std::string text = failed + " No text browser (" + kTextBrowserList +
                             ") is installed to show it in this terminal: install one (apt install w3m), or open "
                             "the address in a browser on a desktop.";
    NotifyUser(nullptr, text.c_str(), kCaption);
    return kFileNotFound;
  }
  const std::string text =
      failed + "\n\nChoose a default web browser for the desktop, or open the address in a browser yourself.";
  NotifyUser(nullptr, text.c_str(), kCaption);
  return kFileNotFound;
}

}  // namespace

bool IsRegisteredBrowser(const std::string& program) {
  // The first word of the command from BrowserCommandFor is compared with `program` as a whole
  // string; an empty command matches nothing.
  const std::vector<std::string> registered = BrowserCommandFor("");
  return !registered.empty() && registered.front() == program;
}

bool IsTextBrowser(const std::string& program) {
  const std::string name = BaseName(program);
  for (const char* textBrowser : kTextBrowsers) {
    if (name == textBrowser) return true;
  }
  return false;
}

std::string FindTextBrowser() {
  for (const char* textBrowser : kTextBrowsers) {
    const ProgramLocation found = LocateProgram(textBrowser);
    // The first name in kTextBrowsers order that LocateProgram finds and that is executable wins;
    // a file that merely exists is passed over.
    if (!found.path.empty() && ::access(found.path.c_str(), X_OK) == 0) return found.path;
  }
  return {};
}

bool HaveDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

std::string WhyNotStarted(const std::string& program, const WatchedStart& start) {
  // A lookup or exec failure gives its Describe text. A start not reported as failing at once
  // gives "", meaning success.
  if (start.result != kStarted) return Describe(start.result);
  if (!start.failedAtOnce) return {};
  std::string why = DescribeEarlyEnd(start.waitStatus);
  // The display note is added only for a browser with windows; a text browser needs no display.
  if (!HaveDisplay() && !IsTextBrowser(program)) {
    why += "; there is no display for a browser with windows (DISPLAY is not set)";
  }
  return why;
}

UINT OpenPageInBrowser(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return kFileNotFound;
  const std::string& browser = arguments.front();
  // The URL is the last argument only when there are at least two; a lone browser name gives an
  // empty URL for the messages.
  const std::string url = arguments.size() > 1 ? arguments.back() : std::string();
  // A text browser cannot share the terminal with the windows: it waits.
  if (WindowsAreInTerminal() && IsTextBrowser(browser)) {
    // If the text browser cannot be found or run, control falls through to a watched start, whose
    // failure then leads to FallBack.
    const ProgramLocation found = LocateProgram(browser);
    if (!found.path.empty() && ::access(found.path.c_str(), X_OK) == 0) {
      RunLaterInTerminal(found.path, arguments);
      return kStarted;
    }
  }
  const WatchedStart start = StartProgramWatched(arguments);
  const std::string why = WhyNotStarted(browser, start);
  if (why.empty()) return kStarted;
  return FallBack(browser, url, why);
}

}  // namespace corvane::platform::real
