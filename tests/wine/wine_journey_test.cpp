// dialgate.exe and readyscan.exe under Wine, as a person uses them: windows
// found by their titles, keys through XTest, results read from the files they
// write and the programs they start. The keys are the system's own dialog keys (Tab, Space, Enter, Escape), so the
// journeys also check that the system gives the rules the framework expects.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "gui_session.h"
#include "program_run.h"
#include "temp_dir.h"

namespace corvane::guitest {
namespace {

using namespace std::chrono_literals;

class WineJourneyTest : public GuiTest {
 protected:
  std::map<std::string, std::string> Environment() const {
    return {{"DISPLAY", Gui().server.DisplayName()},
            {"CORVANE_WINEPREFIX", WINE_PREFIX},
            {"LANG", "en_US.UTF-8"},
            {"LC_ALL", ""},
            {"LC_MESSAGES", ""}};
  }

  // Runs a Windows program under Wine in the work folder, through a script of
  // its own (ProgramRun starts one file with no arguments).
  // `extra` is set on top of the journeys' environment.
  std::unique_ptr<ProgramRun> RunUnderWine(const std::string& program, const std::string& arguments = "",
                                           const std::map<std::string, std::string>& extra = {}) {
    const std::filesystem::path script =
        folder_.Write("run-" + std::to_string(runs_++) + ".sh",
                      "#!/bin/sh\nexec '" WINE_RUN "' '" + program + "' " + arguments + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::map<std::string, std::string> environment = Environment();
    for (const auto& [name, value] : extra) environment[name] = value;
    return std::make_unique<ProgramRun>(script, folder_.Path(), environment);
  }

  // The product's setup program where readyscan starts it, and whether it ran.
  void PlaceSetupProgram() {
    std::filesystem::create_directories(folder_.File("install/disk1"));
    std::filesystem::copy_file(SETUP_MARKER_EXE, folder_.File("install/disk1/Setup.exe"));
  }
  bool SetupStarted() const { return folder_.Exists("setup-started.txt"); }

  // Writes keys into the prefix's registry with Wine's regedit.
  void Regedit(const std::string& regText) {
    const std::filesystem::path file = folder_.Write("keys.reg", regText);
    auto regedit = RunUnderWine("regedit", "/S '" + file.string() + "'");
    ASSERT_TRUE(regedit->WaitForExit(120s).has_value()) << "regedit did not finish";
  }

  // Waits for a viewable window with this title and puts the pointer in it,
  // so the keys typed next reach it.
  std::optional<Window> WaitForWindow(const std::string& title, std::chrono::milliseconds limit = 60s) {
    PumpUntil([&] { return User().FindWindow(title).has_value(); }, limit);
    auto window = User().FindWindow(title);
    if (window) {
      const WindowBox box = User().Box(*window);
      User().MovePointer(box.x + box.width / 2, box.y + box.height / 2);
      PumpFor(300ms);  // the system activates the window it made
    }
    return window;
  }
  bool WaitUntilGone(const std::string& title) {
    return PumpUntil([&] { return !User().FindWindow(title); }, 10s);
  }

  // Ends every program of the prefix: one the test left waiting too.
  static void EndWine() {
    const std::string command = "WINEPREFIX='" WINE_PREFIX "' wineserver -k >/dev/null 2>&1";
    // It fails when no server runs, and then there is nothing to end.
    [[maybe_unused]] const int status = std::system(command.c_str());
  }

  corvane::testing::TempDir folder_;
  int runs_ = 0;
};

constexpr const char* kNoBrowser = "REGEDIT4\r\n\r\n[-HKEY_CLASSES_ROOT\\.html]\r\n";
constexpr const char* kBrowser =
    "REGEDIT4\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\.html]\r\n@=\"corvanetest.html\"\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\corvanetest.html\\shell\\open\\command]\r\n"
    "@=\"C:\\\\windows\\\\system32\\\\cmd.exe /c rem \\\"%1\\\"\"\r\n";

// Windows 95 with Dial-Up Networking, as readyscan checks them.
constexpr const char* kWindows95 =
    "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
    "\"Version\"=\"Windows 95\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider]\r\n"
    "\"Description\"=\"Dial-Up Networking\"\r\n";

constexpr const char* kSlip =
    "\r\n[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\RemoteAccess\\Authentication\\"
    "SMM_Files\\SLIP]\r\n";

// Without a registered browser the warning comes first; Cancel (Escape) ends
// the program with exit status 1.
TEST_F(WineJourneyTest, WithoutABrowserTheWarningsCancelEndsDialgateWithOne) {
  Regedit(kNoBrowser);
  auto dialgate = RunUnderWine(DIALGATE_EXE);
  ASSERT_TRUE(WaitForWindow("Corvane")) << "no warning appeared";
  User().Key(XK_Escape);
  EXPECT_EQ(dialgate->WaitForExit(20s), std::optional<int>(1));
}

// The Device URL dialog refuses a host that is no dotted address in a message
// box, then stores a good URL into current.cfg and corvLink.url with the same
// bytes the Linux build writes.
TEST_F(WineJourneyTest, TheDeviceUrlDialogRefusesANameAndStoresAnAddress) {
  Regedit(kBrowser);
  folder_.Write("current.cfg", "[init]\r\nDevURL=http://10.0.0.1/\r\nDevIP=10.0.0.1\r\nconnName=Device\r\n");
  auto dialgate = RunUnderWine(DIALGATE_EXE);
  const auto mainWindow = WaitForWindow("Corvane V1.2");
  ASSERT_TRUE(mainWindow) << "dialgate's main window did not appear";
  // Icon 128 set with WM_SETICON reaches the window manager's icon property.
  EXPECT_FALSE(User().IconSizes(*mainWindow).empty()) << "the main window has no icon";
  // The focus starts on OK; Tab reaches Cancel, then "URL...".
  User().Key(XK_Tab);
  User().Key(XK_Tab);
  User().Key(XK_space);
  ASSERT_TRUE(WaitForWindow("Device URL", 10s)) << "\"URL...\" opened no Device URL dialog";
  User().Key(XK_Tab);  // into the field, its text selected
  User().Type("http://device.local/");
  User().Key(XK_Return);
  ASSERT_TRUE(WaitForWindow("Corvane", 10s)) << "an invalid URL was not refused";
  User().Key(XK_Return);
  ASSERT_TRUE(WaitUntilGone("Corvane"));
  ASSERT_TRUE(WaitForWindow("Device URL", 5s)) << "the refusal ended the Device URL dialog";
  EXPECT_EQ(folder_.Read("current.cfg").find("device.local"), std::string::npos);

  User().Key(XK_End);
  for (int i = 0; i < 25; ++i) User().Key(XK_BackSpace);
  User().Type("http://192.168.7.2/status");
  User().Key(XK_Return);
  ASSERT_TRUE(WaitUntilGone("Device URL")) << "OK did not end the Device URL dialog";
  ASSERT_TRUE(WaitForWindow("Corvane V1.2", 5s));
  User().Key(XK_Escape);
  EXPECT_TRUE(dialgate->WaitForExit(20s).has_value()) << "Escape did not end dialgate";

  EXPECT_EQ(folder_.Read("current.cfg"),
            "[init]\r\nDevURL=http://192.168.7.2/status\r\nDevIP=192.168.7.2\r\nconnName=Device\r\n");
  EXPECT_EQ(folder_.Read("corvLink.url"), "[InternetShortcut]\r\nURL=http://192.168.7.2/status\r\n");
}

// A machine that passes every check: Windows 95, Dial-Up Networking, SLIP
// and a browser, as keys written with Wine's regedit. OK starts the setup
// program of the folder readyscan runs in.
TEST_F(WineJourneyTest, ReadyscanOnAMachineThatPassesEveryCheckStartsTheSetupProgram) {
  Regedit(std::string(kBrowser) + kWindows95 + kSlip);
  PlaceSetupProgram();
  auto readyscan = RunUnderWine(READYSCAN_EXE);
  ASSERT_TRUE(WaitForWindow("Corvane Install")) << "readyscan's main dialog did not appear";
  User().Key(XK_Return);
  EXPECT_TRUE(readyscan->WaitForExit(20s).has_value()) << "Enter did not end readyscan";
  EXPECT_TRUE(PumpUntil([&] { return SetupStarted(); }, 20s))
      << "the setup program was not started";
}

// Without SLIP support readyscan warns; Exit (Escape) ends it with exit status
// 1 and no setup program is started.
TEST_F(WineJourneyTest, ReadyscanWithoutSlipWarnsAndExitEndsItWithOne) {
  Regedit(std::string(kBrowser) + kWindows95 +
          "\r\n[-HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\RemoteAccess\\"
          "Authentication\\SMM_Files\\SLIP]\r\n");
  PlaceSetupProgram();
  auto readyscan = RunUnderWine(READYSCAN_EXE);
  ASSERT_TRUE(WaitForWindow("Corvane")) << "no warning about SLIP support";
  EXPECT_FALSE(User().FindWindow("Corvane Install")) << "the main dialog came before the warning";
  User().Key(XK_Escape);
  EXPECT_EQ(readyscan->WaitForExit(20s), std::optional<int>(1));
  EXPECT_FALSE(SetupStarted());
}

// A system that says it is no Windows 95 gets readyscan's message, and OK
// ends it without the main dialog or the setup program.
TEST_F(WineJourneyTest, ReadyscanOnAnotherWindowsSaysSoAndEnds) {
  Regedit(std::string(kBrowser) + kWindows95 +
          "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
          "\"Version\"=\"Windows 98\"\r\n");
  PlaceSetupProgram();
  auto readyscan = RunUnderWine(READYSCAN_EXE);
  ASSERT_TRUE(WaitForWindow("Corvane")) << "no message about the system version";
  User().Key(XK_Return);
  EXPECT_TRUE(readyscan->WaitForExit(20s).has_value()) << "OK did not end readyscan";
  EXPECT_FALSE(User().FindWindow("Corvane Install"));
  EXPECT_FALSE(SetupStarted());
}

// The dial as far as Wine's dial-up service goes: OK closes the main window
// and dials, and the waiting window shows while the launcher polls. Wine's
// RAS never reports the entry connected nor failed, so the launcher goes on
// waiting (on Windows the system's own dial ends one way or the other).
TEST_F(WineJourneyTest, OkDialsAndTheWaitingWindowShowsWhileTheLauncherPolls) {
  Regedit(kBrowser);
  folder_.Write("current.cfg", "[init]\r\nDevURL=http://127.0.0.1/\r\nDevIP=127.0.0.1\r\nconnName=Device\r\n");
  auto dialgate = RunUnderWine(DIALGATE_EXE);
  ASSERT_TRUE(WaitForWindow("Corvane V1.2")) << "dialgate's main window did not appear";
  User().Key(XK_Return);
  ASSERT_TRUE(WaitUntilGone("Corvane V1.2")) << "OK did not end the main window";
  const auto waiting = WaitForWindow("Corvane", 10s);
  ASSERT_TRUE(waiting) << "no waiting window while dialling";
  // The waiting window's template: 177 x 55 dialog units, wider than high.
  const WindowBox box = User().Box(*waiting);
  EXPECT_GT(box.width, 2 * box.height);
  EXPECT_TRUE(dialgate->Running()) << "the launcher did not wait for the dial";
  EndWine();
}

// An English system without Dial-Up Networking gets readyscan's message, and
// OK on it ends readyscan before the other checks and the main dialog.
TEST_F(WineJourneyTest, ReadyscanWithoutDialUpNetworkingSaysSoAndEnds) {
  Regedit(std::string(kBrowser) + kWindows95 + kSlip +
          "\r\n[-HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider]\r\n");
  PlaceSetupProgram();
  auto readyscan = RunUnderWine(READYSCAN_EXE);
  ASSERT_TRUE(WaitForWindow("Corvane")) << "no message about Dial-Up Networking";
  User().Key(XK_Return);
  EXPECT_TRUE(readyscan->WaitForExit(20s).has_value()) << "OK did not end readyscan";
  EXPECT_FALSE(SetupStarted());
}

// Without a registered browser readyscan warns; OK goes on to the main
// dialog, whose Cancel (Escape) ends it with nothing started.
TEST_F(WineJourneyTest, ReadyscanWithoutABrowserWarnsAndOkGoesOnToTheMainDialog) {
  Regedit(std::string(kNoBrowser) + kWindows95 + kSlip);
  PlaceSetupProgram();
  auto readyscan = RunUnderWine(READYSCAN_EXE);
  ASSERT_TRUE(WaitForWindow("Corvane")) << "no warning about the browser";
  EXPECT_FALSE(User().FindWindow("Corvane Install")) << "the main dialog came before the warning";
  User().Key(XK_Return);
  ASSERT_TRUE(WaitForWindow("Corvane Install", 20s)) << "OK on the warning did not go on to the main dialog";
  User().Key(XK_Escape);
  EXPECT_TRUE(readyscan->WaitForExit(20s).has_value()) << "Cancel did not end readyscan";
  EXPECT_FALSE(SetupStarted());
}

// OK with no setup program where readyscan looks for it: a message says it
// cannot be started, and OK on it ends readyscan. Both a missing folder and a
// folder without Setup.exe.
TEST_F(WineJourneyTest, ReadyscanWithoutTheSetupProgramSaysSoAndEnds) {
  Regedit(std::string(kBrowser) + kWindows95 + kSlip);
  for (const bool folderExists : {false, true}) {
    SCOPED_TRACE(folderExists ? "install\\disk1 without Setup.exe" : "no install folder");
    if (folderExists) std::filesystem::create_directories(folder_.File("install/disk1"));
    auto readyscan = RunUnderWine(READYSCAN_EXE);
    ASSERT_TRUE(WaitForWindow("Corvane Install")) << "readyscan's main dialog did not appear";
    User().Key(XK_Return);
    ASSERT_TRUE(WaitForWindow("Corvane", 20s)) << "no message about the setup program";
    User().Key(XK_Return);
    EXPECT_TRUE(readyscan->WaitForExit(20s).has_value()) << "OK on the message did not end readyscan";
  }
}

// A German system: Wine takes the thread locale from LANG (the German locale
// is compiled for the test and found through LOCPATH). readyscan asks about
// Dial-Up Networking though it is installed: Yes (Enter, the default) goes on
// to the main dialog; No ends readyscan.
TEST_F(WineJourneyTest, ReadyscanOnAGermanSystemAsksAboutDialUpNetworking) {
  const std::filesystem::path locales = folder_.File("locales");
  std::filesystem::create_directories(locales);
  const std::string compile = "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "'";
  ASSERT_EQ(std::system(compile.c_str()), 0) << "could not compile the German locale (package locales)";
  Regedit(std::string(kBrowser) + kWindows95 + kSlip);
  PlaceSetupProgram();
  const std::map<std::string, std::string> german = {{"LANG", "de_DE.UTF-8"}, {"LOCPATH", locales.string()}};

  auto yes = RunUnderWine(READYSCAN_EXE, "", german);
  ASSERT_TRUE(WaitForWindow("Corvane")) << "no question about Dial-Up Networking";
  User().Key(XK_Return);
  ASSERT_TRUE(WaitForWindow("Corvane Install", 20s)) << "Yes did not go on to the main dialog";
  User().Key(XK_Escape);
  EXPECT_TRUE(yes->WaitForExit(20s).has_value()) << "Cancel did not end readyscan";

  auto no = RunUnderWine(READYSCAN_EXE, "", german);
  ASSERT_TRUE(WaitForWindow("Corvane")) << "no question about Dial-Up Networking";
  User().Key(XK_Tab);  // from Yes to No
  User().Key(XK_space);
  EXPECT_TRUE(no->WaitForExit(20s).has_value()) << "No did not end readyscan";
  EXPECT_FALSE(SetupStarted());
}

}  // namespace
}  // namespace corvane::guitest
