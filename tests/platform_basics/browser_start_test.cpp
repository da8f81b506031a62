// The registered web browser started by WinExec: a browser that cannot show
// the page is named with the reason, and in a terminal a text browser shows
// the page once the windows have given the terminal back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fake_services.h"
#include "file_text.h"
#include "file_wait.h"
#include "platform/services.h"
#include "temp_dir.h"
#include "win32/windows.h"

namespace {

using corvane::basics_test::ReadFile;
using corvane::basics_test::WriteFile;
using corvane::testing::TempDir;

std::vector<std::string> notices;
void RecordNotice(HWND, const char* text, const char*) { notices.push_back(text); }

// An environment variable set (or unset, for nullopt) for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

void WriteProgram(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

// What each browser does. The graphical one gives up without a display, as
// real graphical browsers do.
enum class Browser { Missing, Graphical, FailsAtOnce, TextBrowserNamedW3m };

struct Case {
  const char* name;
  Browser browser;
  bool inTerminal;
  bool display;
  bool textBrowserInstalled;
  // What should come of it: the page shown by the registered browser, by the
  // text browser (later, in the terminal), and words of the notice, if any.
  bool shownByBrowser;
  bool shownByTextBrowser;
  const char* noticeSays;
};

const Case kCases[] = {
    {"missing program, windows", Browser::Missing, false, true, true, false, false, "is not installed"},
    {"missing program, terminal", Browser::Missing, true, false, true, false, true, nullptr},
    {"graphical browser without a display, terminal", Browser::Graphical, true, false, true, false, true, nullptr},
    {"graphical browser, terminal, no text browser", Browser::Graphical, true, false, false, false, false,
     "No text browser"},
    {"graphical browser with a display, windows", Browser::Graphical, false, true, false, true, false, nullptr},
    {"browser that fails at once, windows", Browser::FailsAtOnce, false, true, true, false, false,
     "ended at once with exit status 3"},
    {"registered text browser, terminal", Browser::TextBrowserNamedW3m, true, false, true, false, true, nullptr},
};

TEST(BrowserStart, EveryFailureIsToldOrShownInATextBrowser) {
  constexpr const char* kUrl = "http://192.0.2.7/index.htm";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    TempDir scratch;
    const std::string bin = scratch.File("bin");
    std::filesystem::create_directory(bin);
    const std::string shown = scratch.File("shown"), textShown = scratch.File("text-shown");
    std::string browser = scratch.File("graphical-browser");
    switch (c.browser) {
      case Browser::Missing: browser = scratch.File("no-such-browser"); break;
      case Browser::Graphical:
        WriteProgram(browser, "[ -n \"$DISPLAY\" ] || { echo 'Error: no DISPLAY' >&2; exit 1; }\n"
                              "printf '%s' \"$*\" > '" + shown + "'\n");
        break;
      case Browser::FailsAtOnce: WriteProgram(browser, "exit 3\n"); break;
      case Browser::TextBrowserNamedW3m: browser = bin + "/w3m"; break;
    }
    if (c.textBrowserInstalled) WriteProgram(bin + "/w3m", "printf '%s' \"$*\" > '" + textShown + "'\n");

    corvane::testing::FakeRegistry registry;
    registry.Set("HKEY_CLASSES_ROOT\\.html", "", "htmlfile");
    const std::string extra = c.browser == Browser::TextBrowserNamedW3m ? " -o confirm_qq=false" : "";
    registry.Set("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", "", "\"" + browser + "\"" + extra + " %1");
    const corvane::platform::ScopedService<corvane::platform::Registry> useRegistry(registry);
    const corvane::platform::ScopedUserNotifier useNotifier(&RecordNotice);
    const corvane::platform::ScopedWindowsInTerminal place(c.inTerminal);
    // Only the test's programs: the host's own text browsers must not be found.
    const ScopedVariable path("PATH", bin);
    const ScopedVariable display("DISPLAY", c.display ? std::optional<std::string>(":99") : std::nullopt);
    const ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);

    ::testing::internal::CaptureStderr();
    const UINT started = WinExec(("\"" + browser + "\"" + extra + " " + kUrl).c_str(), SW_SHOW);
    // Nothing runs in the terminal before the windows have left it.
    const bool textShownEarly = std::filesystem::exists(textShown);
    corvane::platform::RunWhatWaitsForTheTerminal();
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(textShownEarly);
    EXPECT_EQ(started > 31, c.shownByBrowser || c.shownByTextBrowser) << started;
    if (c.shownByBrowser) EXPECT_EQ(corvane::testing::WaitForFile(shown).value_or(""), kUrl);
    else EXPECT_FALSE(std::filesystem::exists(shown));
    if (c.shownByTextBrowser) {
      EXPECT_EQ(ReadFile(textShown), std::string(c.browser == Browser::TextBrowserNamedW3m ? "-o confirm_qq=false " : "") + kUrl);
    } else {
      EXPECT_FALSE(std::filesystem::exists(textShown));
    }
    // A fallback is said in the terminal; a failure without one in a notice.
    if (c.shownByTextBrowser && c.browser != Browser::TextBrowserNamedW3m) {
      EXPECT_NE(said.find("could not show " + std::string(kUrl)), std::string::npos) << said;
      EXPECT_NE(said.find("Showing it in w3m instead"), std::string::npos) << said;
    }
    if (c.noticeSays) {
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_NE(notices[0].find(browser), std::string::npos) << notices[0];
      EXPECT_NE(notices[0].find(kUrl), std::string::npos) << notices[0];
      EXPECT_NE(notices[0].find(c.noticeSays), std::string::npos) << notices[0];
    } else {
      EXPECT_TRUE(notices.empty()) << notices[0];
    }
  }
}

TEST(BrowserStart, AGraphicalBrowserWithoutADisplayIsNamedAsSuch) {
  TempDir scratch;
  const std::string browser = scratch.File("graphical-browser");
  WriteProgram(browser, "exit 1\n");
  corvane::testing::FakeRegistry registry;
  registry.Set("HKEY_CLASSES_ROOT\\.html", "", "htmlfile");
  registry.Set("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", "", "\"" + browser + "\" %1");
  const corvane::platform::ScopedService<corvane::platform::Registry> useRegistry(registry);
  notices.clear();
  const corvane::platform::ScopedUserNotifier useNotifier(&RecordNotice);
  const ScopedVariable path("PATH", scratch.Path());  // no text browser there
  const ScopedVariable display("DISPLAY", std::nullopt);
  const ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
  const corvane::platform::ScopedWindowsInTerminal place(true);
  WinExec(("\"" + browser + "\" http://192.0.2.7/").c_str(), SW_SHOW);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("no display for a browser with windows (DISPLAY is not set)"), std::string::npos)
      << notices[0];
  EXPECT_NE(notices[0].find("apt install w3m"), std::string::npos) << notices[0];
}

// Programs that are not the browser keep WinExec's plain behaviour: their
// callers see the result and say what they need to.
TEST(BrowserStart, OtherProgramsAreNotWatchedOrReported) {
  TempDir scratch;
  corvane::testing::FakeRegistry registry;
  registry.Set("HKEY_CLASSES_ROOT\\.html", "", "htmlfile");
  registry.Set("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", "", "\"/usr/bin/x-browser\" %1");
  const corvane::platform::ScopedService<corvane::platform::Registry> useRegistry(registry);
  notices.clear();
  const corvane::platform::ScopedUserNotifier useNotifier(&RecordNotice);
  EXPECT_EQ(WinExec((scratch.File("install/disk1/Setup.exe")).c_str(), SW_SHOW), 3u);
  EXPECT_TRUE(notices.empty());
}

}  // namespace
