// The real programs under Xvfb, used as a person uses them: windows found by
// their titles, mouse clicks and keys through XTest, results read from the
// files the programs leave behind.
#include <FL/Fl.H>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/mount.h>
#include <unistd.h>

#include "framework/fltk_window_system.h"
#include "program_run.h"
#include "program_test.h"
#include "launcher/resource_ids.h"
#include "launcher/resources.h"
#include "private_records.h"
#include "temp_dir.h"

namespace corvane::guitest {
namespace {

using namespace std::chrono_literals;

// A hive with a registered browser, so dialgate goes straight to its main window.
constexpr const char* kBrowserHive =
    "REGEDIT4\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\.html]\r\n@=\"htmlfile\"\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"/bin/true \\\"%1\\\"\"\r\n";

// Pixels of one rectangle of a capture, row by row.
std::vector<std::uint32_t> Pixels(const Capture& capture, const Rect& r) {
  std::vector<std::uint32_t> pixels;
  for (int y = r.y; y < r.y + r.height && y < capture.height; ++y)
    for (int x = r.x; x < r.x + r.width && x < capture.width; ++x) pixels.push_back(capture.At(x, y));
  return pixels;
}

class ProgramJourneyTest : public ProgramTest {
 protected:
  // How our own FLTK windows draw the main window's URL line holding `url`:
  // the same code and fonts on the same server draw what dialgate draws.
  std::vector<std::uint32_t> UrlLineShowing(const std::string& url) {
    const res::DialogTemplate& dialog = *LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG);
    RecordingHost host;
    auto native = Windows().CreateDialogWindow(dialog, LauncherResources(), host);
    host.Attach(native.get());
    native->SetControlText(IDC_URL_LINE, url);
    native->MoveTo(0, 0);
    native->Show();  // drawn on the server when it returns
    const Window xid = *User().FindWindow(dialog.caption);
    return Pixels(User().Grab(xid), ControlRect(dialog, IDC_URL_LINE));
  }

  // readyscan's machine: the sample hive (a machine that passes every check)
  // with `changes` after it, and a setup program that writes down the folder
  // it ran in.
  void PrepareReadyscan(const std::string& changes = "") {
    std::ifstream sample(std::filesystem::path(CORVANE_SOURCE_DIR) / "samples" / "registry.reg");
    std::stringstream hive;
    hive << sample.rdbuf();
    ASSERT_FALSE(hive.str().empty()) << "no sample hive";
    home_.Write("config/corvane/registry.reg", hive.str() + changes);
    const auto setup = home_.Write("work/install/disk1/Setup.exe",
                                   "#!/bin/sh\necho \"$PWD\" > setup-started\n");
    std::filesystem::permissions(setup, std::filesystem::perms::owner_all);
  }
};

TEST_F(ProgramJourneyTest, DialgateStoresTheUrlTypedInTheDeviceUrlDialogAndShowsIt) {
  const std::string oldUrl = "http://10.0.0.1/", newUrl = "http://192.168.7.2/status";
  const auto oldLine = UrlLineShowing(oldUrl), newLine = UrlLineShowing(newUrl);
  ASSERT_NE(oldLine, newLine);
  home_.Write("data/corvane/current.cfg", "[init]\r\nDevURL=" + oldUrl +
                                      "\r\nDevIP=10.0.0.1\r\nconnName=Device\r\n");
  home_.Write("config/corvane/registry.reg", kBrowserHive);
  std::filesystem::create_directories(WorkFolder());  // started there; its settings are elsewhere
  const res::DialogTemplate& mainTemplate = *LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG);
  const res::DialogTemplate& urlTemplate = *LauncherResources().FindDialog(IDD_DEVICE_URL);

  ProgramRun dialgate(DIALGATE_PROGRAM, WorkFolder(), Environment());
  const auto mainWindow = WaitForWindow(mainTemplate.caption);
  ASSERT_TRUE(mainWindow) << "dialgate's main window did not appear";
  const ui::Size screen = Windows().ScreenSize();
  const WindowBox mainBox = User().Box(*mainWindow);
  EXPECT_EQ(mainBox.x, (screen.width - mainBox.width) / 2);
  EXPECT_EQ(mainBox.y, (screen.height - mainBox.height) / 2);
  // A main window: a taskbar entry and icon 128 for both icon sizes.
  EXPECT_EQ(User().WindowType(*mainWindow), "_NET_WM_WINDOW_TYPE_NORMAL");
  EXPECT_EQ(User().IconSizes(*mainWindow), (std::vector<std::string>{"32x32", "32x32"}));
  const Rect urlLine = ControlRect(mainTemplate, IDC_URL_LINE);
  // Mapped comes a moment before drawn: wait for the picture.
  EXPECT_TRUE(PumpUntil([&] { return Pixels(User().Grab(*mainWindow), urlLine) == oldLine; }, 5s))
      << "the stored URL is not shown";

  ClickControl(*mainWindow, mainTemplate, IDC_URL_BUTTON);
  const auto urlDialog = WaitForWindow(urlTemplate.caption);
  ASSERT_TRUE(urlDialog) << "\"URL...\" opened no Device URL dialog";
  const WindowBox urlBox = User().Box(*urlDialog);
  EXPECT_EQ(urlBox.x, (screen.width - urlBox.width) / 2);
  EXPECT_EQ(urlBox.y, (screen.height - urlBox.height) / 2);
  EXPECT_EQ(User().WindowType(*urlDialog), "_NET_WM_WINDOW_TYPE_DIALOG");
  ClickControl(*urlDialog, urlTemplate, IDC_DEVICE_URL);
  User().Key(XK_End);
  for (std::size_t i = 0; i < oldUrl.size(); ++i) User().Key(XK_BackSpace);

  // A host that is no dotted address is refused in a message box that
  // belongs to the dialog; the dialog stays open for another try.
  User().Type("http://device.local/");
  User().Key(XK_Return);
  const auto refusal = WaitForWindow("Corvane");
  ASSERT_TRUE(refusal) << "an invalid URL was not refused";
  EXPECT_EQ(User().TransientFor(*refusal), *urlDialog);
  User().Key(XK_Return);
  ASSERT_TRUE(WaitUntilGone("Corvane"));
  ASSERT_TRUE(User().FindWindow(urlTemplate.caption)) << "the refusal ended the Device URL dialog";
  EXPECT_EQ(home_.Read("data/corvane/current.cfg").find("device.local"), std::string::npos);

  const WindowBox fieldAt = User().Box(*urlDialog);
  User().MovePointer(fieldAt.x + fieldAt.width / 2, fieldAt.y + 2);
  ClickControl(*urlDialog, urlTemplate, IDC_DEVICE_URL);
  User().Key(XK_End);
  for (int i = 0; i < 20; ++i) User().Key(XK_BackSpace);
  User().Type(newUrl);
  User().Key(XK_Return);
  ASSERT_TRUE(WaitUntilGone(urlTemplate.caption)) << "OK did not end the Device URL dialog";

  EXPECT_TRUE(PumpUntil([&] { return Pixels(User().Grab(*mainWindow), urlLine) == newLine; }, 5s))
      << "the main window's URL line does not show the new URL";
  User().Key(XK_Escape);
  EXPECT_TRUE(dialgate.WaitForExit(10s).has_value()) << "Escape did not end dialgate";

  const std::string settings = home_.Read("data/corvane/current.cfg");
  EXPECT_NE(settings.find("DevURL=" + newUrl), std::string::npos) << settings;
  EXPECT_NE(settings.find("DevIP=192.168.7.2"), std::string::npos) << settings;
  EXPECT_NE(settings.find("connName=Device"), std::string::npos) << settings;
  const std::string shortcut = home_.Read("data/corvane/corvLink.url");
  EXPECT_NE(shortcut.find("[InternetShortcut]"), std::string::npos) << shortcut;
  EXPECT_NE(shortcut.find("URL=" + newUrl), std::string::npos) << shortcut;
}

// The failure dialog's Help after a dial that failed, in the real windows:
// the page it opens begins with this attempt's cause, and its first section
// is the one about failed dials. (These need no link; the causes that need
// one are the window failure help test's.)
TEST_F(ProgramJourneyTest, DialgateHelpAfterAFailedDialSaysWhyFirst) {
  // Root's link records and this page go to /run/corvane: the test's own.
  std::unique_ptr<corvane::dialup::testbed::PrivateRecordFolder> records;
  if (geteuid() == 0) records = std::make_unique<corvane::dialup::testbed::PrivateRecordFolder>();
  // The settings every user gets, where this machine has them, are hidden
  // (inside the private mount namespace only).
  struct HiddenTemplate {
    bool hidden = false;
    ~HiddenTemplate() {
      if (hidden) ::umount2("/etc/corvane", MNT_DETACH);
    }
  } hiddenTemplate;
  if (std::filesystem::exists("/etc/corvane/current.cfg")) {
    if (!records) GTEST_SKIP() << "this machine's /etc/corvane/current.cfg cannot be hidden without root";
    ASSERT_EQ(::mount("none", "/etc/corvane", "tmpfs", 0, nullptr), 0);
    hiddenTemplate.hidden = true;
  }
  const std::string savedPage = SavingBrowser();
  home_.Write("config/corvane/phonebook.ini", "[Device]\ndevice=/dev/ttyUSB93\nlocal=10.213.11.1\nremote=10.213.11.2\n");
  const res::DialogTemplate& mainTemplate = *LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG);
  const res::DialogTemplate& failed = *LauncherResources().FindDialog(IDD_CONNECT_FAILED);
  std::filesystem::create_directories(WorkFolder());

  const struct {
    const char* cause;
    std::string settings;  // "" for none
    std::string heading;   // how the page's first line begins
  } causes[] = {
      {"no settings", "",
       "dialgate's settings file " + home_.File("data/corvane/current.cfg") + " is missing"},
      {"an entry that does not exist", "[init]\r\nDevIP=10.213.11.2\r\nconnName=Elsewhere\r\n",
       "Dialling the entry &quot;Elsewhere&quot; failed:"},
      {"a wrong device path", "[init]\r\nDevIP=10.213.11.2\r\nconnName=Device\r\n",
       "Dialling the entry &quot;Device&quot; failed:"},
  };
  for (const auto& c : causes) {
    SCOPED_TRACE(c.cause);
    std::filesystem::remove(home_.File("data/corvane/current.cfg"));
    std::filesystem::remove(savedPage);
    if (!c.settings.empty()) home_.Write("data/corvane/current.cfg", c.settings);

    ProgramRun dialgate(DIALGATE_PROGRAM, WorkFolder(), Environment());
    ASSERT_TRUE(WaitForWindow(mainTemplate.caption)) << "dialgate's main window did not appear";
    User().Key(XK_Return);
    const auto dialog = WaitForFailureDialog(30s);
    ASSERT_TRUE(dialog) << "no failure dialog";
    ClickControl(*dialog, failed, IDC_HELP_BUTTON);
    ASSERT_TRUE(PumpUntil([&] { return !home_.Read("page.html").empty(); }, 10s)) << "Help opened no page";
    const std::string page = home_.Read("page.html");
    EXPECT_NE(page.find("<h1>" + c.heading), std::string::npos) << page;
    // A dial that failed is not filed under "the link is up".
    const std::string section = c.settings.empty() ? "settings" : "dial-failed";
    EXPECT_NE(page.find("<section id=\"" + section + "\""), std::string::npos) << page;
    EXPECT_EQ(page.find("<section id=\"no-answer\""), std::string::npos) << page;
    ClickControl(*dialog, failed, IDOK);  // the focus stayed on Help
    EXPECT_TRUE(dialgate.WaitForExit(10s).has_value()) << "OK did not end dialgate";
  }
}

// A start from the menu's starter and a start from a shell in a folder with
// a current.cfg of its own read the same settings: the user's Corvane folder.
TEST_F(ProgramJourneyTest, DialgateReadsTheSameSettingsFromTheMenuAndFromAShell) {
  const std::string storedUrl = "http://10.0.0.7/";
  const auto storedLine = UrlLineShowing(storedUrl);
  ASSERT_NE(storedLine, UrlLineShowing("http://10.0.0.8/"));
  home_.Write("data/corvane/current.cfg", "[init]\r\nDevURL=" + storedUrl + "\r\n");
  home_.Write("work/current.cfg", "[init]\r\nDevURL=http://10.0.0.8/\r\n");
  home_.Write("config/corvane/registry.reg", kBrowserHive);
  const res::DialogTemplate& mainTemplate = *LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG);
  const Rect urlLine = ControlRect(mainTemplate, IDC_URL_LINE);

  const struct {
    const char* how;
    std::filesystem::path program;
    std::vector<std::string> arguments;
  } starts[] = {{"from the menu", CORVANE_START_PROGRAM, {"dialgate"}}, {"from a shell", DIALGATE_PROGRAM, {}}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.how);
    ProgramRun dialgate(start.program, WorkFolder(), Environment(), start.arguments);
    const auto mainWindow = WaitForWindow(mainTemplate.caption);
    ASSERT_TRUE(mainWindow) << "dialgate's main window did not appear";
    EXPECT_TRUE(PumpUntil([&] { return Pixels(User().Grab(*mainWindow), urlLine) == storedLine; }, 5s))
        << "the main window does not show the URL of the user's Corvane folder";
    User().Key(XK_Escape);
    EXPECT_TRUE(dialgate.WaitForExit(10s).has_value()) << "Escape did not end dialgate";
  }
}

// Curses is for the terminal alone: a program that shows real windows never
// maps it (it costs a window's start a quarter of a MiB).
TEST_F(ProgramJourneyTest, DialgateInWindowsLoadsNoCurses) {
  home_.Write("data/corvane/current.cfg", "[init]\r\nDevURL=http://10.0.0.7/\r\n");
  home_.Write("config/corvane/registry.reg", kBrowserHive);
  std::filesystem::create_directories(WorkFolder());
  ProgramRun dialgate(DIALGATE_PROGRAM, WorkFolder(), Environment());
  const auto mainWindow = WaitForWindow(LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG)->caption);
  ASSERT_TRUE(mainWindow) << "dialgate's main window did not appear";
  std::ifstream maps("/proc/" + std::to_string(dialgate.Pid()) + "/maps");
  ASSERT_TRUE(maps.is_open());
  std::string mapped, line;
  while (std::getline(maps, line)) mapped += line + "\n";
  for (const char* curses : {"libncurses", "libtinfo", "terminal-curses"})
    EXPECT_EQ(mapped.find(curses), std::string::npos) << curses << " is mapped:\n" << mapped;
}

TEST_F(ProgramJourneyTest, ReadyscanOnAMachineThatPassesEveryCheckStartsTheSetupProgram) {
  ASSERT_NO_FATAL_FAILURE(PrepareReadyscan());

  ProgramRun readyscan(READYSCAN_PROGRAM, WorkFolder(), Environment());
  const auto mainWindow = WaitForWindow("Corvane Install");
  ASSERT_TRUE(mainWindow) << "readyscan's main dialog did not appear";
  const ui::Size screen = Windows().ScreenSize();
  const WindowBox box = User().Box(*mainWindow);
  EXPECT_EQ(box.x, (screen.width - box.width) / 2);
  EXPECT_EQ(box.y, (screen.height - box.height) / 2);
  const auto functions = User().MotifFunctions(*mainWindow);
  ASSERT_TRUE(functions);
  EXPECT_FALSE(*functions & kMotifFunctionClose) << "the main dialog offers a close box";

  User().Key(XK_Return);  // OK is the default button
  EXPECT_TRUE(readyscan.WaitForExit(10s).has_value()) << "Enter did not end readyscan";
  EXPECT_TRUE(PumpUntil([&] { return !home_.Read("work/setup-started").empty(); }, 5s))
      << "the setup program was not started";
  EXPECT_EQ(home_.Read("work/setup-started"), WorkFolder().string() + "\n");
}

// Escape on the warning about missing SLIP support ends readyscan at once with
// status 1; the setup program, which it would have started last, never runs.
TEST_F(ProgramJourneyTest, ReadyscanWithoutSlipEndsWithStatusOneOnEscapeAndStartsNothing) {
  ASSERT_NO_FATAL_FAILURE(PrepareReadyscan(
      "\r\n[-HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\RemoteAccess\\"
      "Authentication\\SMM_Files\\SLIP]\r\n"));

  ProgramRun readyscan(READYSCAN_PROGRAM, WorkFolder(), Environment());
  ASSERT_TRUE(WaitForWindow("Corvane")) << "the warning about SLIP support did not appear";
  User().Key(XK_Escape);
  EXPECT_EQ(readyscan.WaitForExit(10s), std::optional<int>(1));
  EXPECT_FALSE(std::filesystem::exists(home_.File("work/setup-started")));
}

}  // namespace
}  // namespace corvane::guitest
