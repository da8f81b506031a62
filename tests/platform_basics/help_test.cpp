// WinHelpA handing the help file to the desktop's opener, or opening the
// help page that ships for it in the default browser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_services.h"
#include "platform/services.h"
#include "file_text.h"
#include "file_wait.h"
#include "temp_dir.h"
#include "win32/windows.h"

namespace {

using corvane::basics_test::ReadFile;
using corvane::testing::TempDir;
using corvane::basics_test::WriteFile;

struct Notice {
  HWND owner;
  std::string text;
  std::string caption;
};
std::vector<Notice> notices;

void RecordNotice(HWND owner, const char* text, const char* caption) {
  notices.push_back({owner, text, caption});
}

// A fake opener first on PATH that writes down what it was asked to open,
// a recording notifier, and a current directory of the test's own.
class HelpViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    notices.clear();
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    savedDirectory_ = std::filesystem::current_path();
    std::filesystem::create_directory(scratch_.File("bin"));
    std::filesystem::create_directory(scratch_.File("work"));
    std::filesystem::current_path(scratch_.File("work"));
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::current_path(savedDirectory_);
  }
  void InstallOpener() {
    const std::string opener = scratch_.File("bin/xdg-open");
    // Every call is logged first, then recorded whole under a name of its own.
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + OpenedLog() + "\"\nprintf '%s' \"$*\" > \"" +
                          OpenedRecord() + ".$$\"\nmv \"" + OpenedRecord() + ".$$\" \"" + OpenedRecord() + "\"\n");
    ::chmod(opener.c_str(), 0755);
    UseOnlyFakeBin();
  }
  void UseOnlyFakeBin() { ::setenv("PATH", ((scratch_.File("bin")) + ":/usr/bin:/bin").c_str(), 1); }
  std::string OpenedRecord() const { return scratch_.File("opened"); }
  std::string OpenedLog() const { return scratch_.File("opened.log"); }
  std::string WaitForOpened() const { return corvane::testing::WaitForFile(OpenedRecord()).value_or(""); }
  // Whether the opener was given nothing before this: a later request is
  // made, and once its opener has run, the log must hold that request alone.
  // Openers run apart from the caller, so waiting for this later request is
  // what shows that nothing was started earlier.
  bool NothingOpenedBefore() const {
    const std::string later = scratch_.File("work/later.hlp");
    WriteFile(later, "help");
    if (!WinHelpA(nullptr, "later.hlp", HELP_CONTEXT, 1)) return false;
    WaitForOpened();
    return ReadFile(OpenedLog()) == later + "\n";
  }

  TempDir scratch_;

 private:
  const corvane::platform::ScopedUserNotifier useNotifier_{&RecordNotice};
  std::string savedPath_;
  std::filesystem::path savedDirectory_;
};

HWND SomeWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234)); }

TEST_F(HelpViewer, OpensAFileInTheCurrentDirectory) {
  InstallOpener();
  WriteFile(scratch_.File("work/install.hlp"), "help");
  EXPECT_TRUE(WinHelpA(SomeWindow(), "install.hlp", HELP_CONTEXT, 0x80844445));
  EXPECT_EQ(WaitForOpened(), scratch_.File("work/install.hlp"));
  EXPECT_TRUE(notices.empty());
}

// A help file with neither a file nor a shipped page.
constexpr const char* kNoSuchHelp = "nosuchprogram.hlp";

TEST_F(HelpViewer, MissingFileIsReportedWithTheNameAsGiven) {
  InstallOpener();
  EXPECT_FALSE(WinHelpA(SomeWindow(), kNoSuchHelp, HELP_CONTEXT, 0x80844445));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].owner, SomeWindow());
  EXPECT_EQ(notices[0].text, std::string("Cannot find the ") + kNoSuchHelp + " file.");
  EXPECT_EQ(notices[0].caption, "Windows Help");
  EXPECT_TRUE(NothingOpenedBefore());

  // Pressed again: asked again, told again.
  EXPECT_FALSE(WinHelpA(SomeWindow(), kNoSuchHelp, HELP_CONTEXT, 0x80844445));
  EXPECT_EQ(notices.size(), 2u);
}

TEST_F(HelpViewer, WithoutAnOpenerTheFileCannotBeShown) {
  WriteFile(scratch_.File("work/nosuchprogram.hlp"), "help");
  ::setenv("PATH", (scratch_.File("bin")).c_str(), 1);  // nothing in it
  EXPECT_FALSE(WinHelpA(nullptr, kNoSuchHelp, HELP_CONTEXT, 0x80844445));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, std::string("Cannot find the ") + kNoSuchHelp + " file.");
}

// The build lays the pages out as they are installed: share/corvane/help
// beside the programs' bin folder, where this test program is too.
std::filesystem::path ShippedPage(const std::string& name) {
  return std::filesystem::canonical(std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                    "../share/corvane/help" / name);
}

TEST_F(HelpViewer, TheShippedPageOpensInTheRegisteredBrowserWhateverTheHelpFileIsCalled) {
  InstallOpener();
  // The browser of the .html association, as the launcher finds it.
  const std::string browser = scratch_.File("bin/page-browser");
  WriteFile(browser, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + OpenedRecord() + ".tmp\"\nmv \"" + OpenedRecord() +
                         ".tmp\" \"" + OpenedRecord() + "\"\n");
  ::chmod(browser.c_str(), 0755);
  corvane::testing::FakeRegistry registry;
  registry.Set("HKEY_CLASSES_ROOT\\.html", "", "htmlfile");
  registry.Set("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", "", "\"" + browser + "\" --new \"%1\"");
  corvane::platform::ScopedService<corvane::platform::Registry> useRegistry(registry);

  struct Case {
    const char* helpFile;
    const char* page;
  };
  for (const Case& c : {Case{"install.hlp", "install.html"}, Case{"C:\\Corvane\\DIALGATE.HLP", "dialgate.html"},
                        Case{"readyscan.hlp", "readyscan.html"}}) {
    SCOPED_TRACE(c.helpFile);
    std::filesystem::remove(OpenedRecord());
    EXPECT_TRUE(WinHelpA(SomeWindow(), c.helpFile, HELP_CONTEXT, 0x80844445));
    EXPECT_EQ(WaitForOpened(), "--new|file://" + ShippedPage(c.page).string() + "|");
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(HelpViewer, WithoutARegisteredBrowserThePageGoesToTheOpener) {
  InstallOpener();
  corvane::testing::FakeRegistry registry;  // no .html association at all
  corvane::platform::ScopedService<corvane::platform::Registry> useRegistry(registry);
  EXPECT_TRUE(WinHelpA(nullptr, "install.hlp", HELP_CONTEXT, 0x80844445));
  EXPECT_EQ(WaitForOpened(), "file://" + ShippedPage("install.html").string());
}

// With no browser to show it, the user learns where the page is, so that it
// can be opened by other means: no association and no opener, or dialogs drawn
// in a terminal without a display, where nothing may run beside them.
TEST_F(HelpViewer, WithoutABrowserTheUserIsToldWhereThePageIs) {
  corvane::testing::FakeRegistry registry;  // no .html association at all
  corvane::platform::ScopedService<corvane::platform::Registry> useRegistry(registry);
  {
    ::setenv("PATH", (scratch_.File("bin")).c_str(), 1);  // no opener either
    EXPECT_FALSE(WinHelpA(SomeWindow(), "install.hlp", HELP_CONTEXT, 0x80844445));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].owner, SomeWindow());
    EXPECT_NE(notices[0].text.find("\n" + ShippedPage("install.html").string() + "\n"), std::string::npos)
        << notices[0].text;
    EXPECT_NE(notices[0].text.find("no web browser is registered"), std::string::npos) << notices[0].text;
  }
  {
    InstallOpener();
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    ::unsetenv("DISPLAY");
    const corvane::platform::ScopedWindowsInTerminal inTerminal(true);
    const BOOL shown = WinHelpA(SomeWindow(), "install.hlp", HELP_CONTEXT, 0x80844445);
    if (display) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    EXPECT_FALSE(shown);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].text.find(ShippedPage("install.html").string()), std::string::npos) << notices[1].text;
  }
  EXPECT_TRUE(NothingOpenedBefore());
}

TEST_F(HelpViewer, FindsTheFileBesideTheProgram) {
  InstallOpener();
  const std::filesystem::path besideProgram =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "basics-help-test.hlp";
  WriteFile(besideProgram.string(), "help");
  const BOOL shown = WinHelpA(nullptr, "basics-help-test.hlp", HELP_CONTEXT, 1);
  const std::string opened = WaitForOpened();
  std::filesystem::remove(besideProgram);
  EXPECT_TRUE(shown);
  EXPECT_EQ(opened, besideProgram.string());
}

TEST_F(HelpViewer, QuitDoesNothing) {
  InstallOpener();
  WriteFile(scratch_.File("work/install.hlp"), "help");
  EXPECT_TRUE(WinHelpA(SomeWindow(), "install.hlp", HELP_QUIT, 0));
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(NothingOpenedBefore());
}

}  // namespace
