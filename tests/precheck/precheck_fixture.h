// readyscan run against a scripted user and a fake registry filled for each
// case; the thread locale and, unless a test wants the real one, the program
// starter are fakes too. The same tests run on Linux and, built for Windows,
// under Wine.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_services.h"
#include "framework/app.h"
#include "framework/script_window_system.h"
#include "precheck/install_app.h"
#include "precheck/resource_ids.h"
#include "precheck/resources.h"

namespace corvane::testing {

using script::UserScript;
namespace user = script::user;

// The registry of a machine as readyscan reads it; false or std::nullopt
// leaves a key or value out. The defaults pass every check.
struct Machine {
  using Value = FakeRegistry::Value;
  bool versionKey = true;
  std::optional<Value> version = "Windows 95";
  bool dialUpKey = true;
  std::optional<Value> description = "Dial-Up Networking";
  bool slipKey = true;
  bool htmlKey = true;
  bool htmlNamesClass = true;  // .html's default value names the class
  std::string className = "htmlfile";
  bool commandKey = true;
  std::optional<Value> command = "\"/usr/bin/browser\" \"%1\"";

  void Fill(FakeRegistry& registry) const {
    const std::string version95 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const std::string remoteAccess = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\RemoteAccess";
    const std::string classes = "HKEY_CLASSES_ROOT\\";
    AddKey(registry, versionKey, version95, "Version", version);
    AddKey(registry, dialUpKey, remoteAccess + "\\NetworkProvider", "Description", description);
    AddKey(registry, slipKey, remoteAccess + "\\Authentication\\SMM_Files\\SLIP", "", std::nullopt);
    AddKey(registry, htmlKey, classes + ".html", "",
           htmlNamesClass ? std::optional<Value>(className) : std::nullopt);
    registry.AddKey(classes + className);
    AddKey(registry, commandKey, classes + className + "\\shell\\open\\command", "", command);
  }

 private:
  static void AddKey(FakeRegistry& registry, bool present, const std::string& key, const std::string& name,
                     const std::optional<Value>& value) {
    if (!present) return;
    registry.AddKey(key);
    if (value) registry.Set(key, name, *value);
  }
};

// Transcript lines of the pre-checker's windows.
inline const std::string kOpenMain = "open 102 \"Corvane Install\" centred";
inline const std::string kOpenNoSlip = "open 129 \"Corvane\" centred";
inline const std::string kOpenNoBrowser = "open 132 \"Corvane\" centred";
inline const std::string kNotWindows95Box = "box owner=none \"Corvane\" \"You must use Windows 95 to run this software\" MB_OK";
inline const std::string kNoDialUpBox =
    "box owner=none \"Corvane\" \"Dial up networking must be installed before you set up your connection.\\n"
    "Please install Dial-Up Networking and re-run this install.\" MB_OK";
inline const std::string kCannotCheckBox =
    "box owner=none \"Corvane\" \"Setup could not check for Dialup Networking. If Dialup Networking is installed "
    "on your machine select YES to continue. Otherwise select NO to halt this Setup. Then Install Dialup "
    "Networking and resume the Setup.\" MB_YESNO";
inline const std::string kFileNotFoundBox = "box owner=none \"Corvane\" \"Setup file not found.\" MB_OK";
inline const std::string kPathNotFoundBox = "box owner=none \"Corvane\" \"Setup path not found.\" MB_OK";
inline const std::string kSetupLine = "WinExec \".\\\\install\\\\disk1\\\\Setup.exe\" 5";

class PrecheckTest : public ::testing::Test {
 protected:
  PrecheckTest() {
    framework::InitApplicationNames(app, "/opt/corvane/readyscan");
    UseMachine(Machine());
  }
  // Puts the registry of this machine in force, in place of the last one.
  void UseMachine(const Machine& machine) {
    useRegistry.reset();
    registry = FakeRegistry();
    machine.Fill(registry);
    useRegistry.emplace(registry);
  }

  // The fixture's locale stays in force; only what it answers changes.
  void UseLocale(LCID lcid) { locale = FakeThreadLocale(lcid); }

  // Runs InitInstance to its end; the script must have been played out.
  void Run() {
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(script.Done()) << "scenes never shown:" << script.Pending();
  }

  // Runs the sequence with its own transcript and script, for tables of cases.
  std::string RunCase(const std::function<void(UserScript&)>& scenes) {
    script::Transcript local;
    UserScript localScript;
    scenes(localScript);
    script::ScriptWindowSystem scripted{localScript, local};
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(localScript.Done()) << "scenes never shown:" << localScript.Pending();
    return local.Text();
  }

  void ExpectInOrder(const std::vector<std::string>& lines) {
    EXPECT_TRUE(transcript.HasInOrder(lines)) << "transcript:\n" << transcript.Text();
  }
  void ExpectNo(const std::string& prefix) {
    EXPECT_TRUE(transcript.Matching(prefix).empty()) << "transcript:\n" << transcript.Text();
  }

  res::ScopedModule resources{PrecheckResources()};
  FakeRegistry registry;
  std::optional<corvane::platform::ScopedService<corvane::platform::Registry>> useRegistry;
  FakeThreadLocale locale{0x0409};
  corvane::platform::ScopedService<corvane::platform::ThreadLocale> useLocale{locale};

  script::Transcript transcript;
  UserScript script;
  script::ScriptWindowSystem windows{script, transcript};
  CInstallApp app;
};

// The same, with the program starter faked: the sequence's decisions only.
class PrecheckSequenceTest : public PrecheckTest {
 protected:
  FakeProcesses processes;
  corvane::platform::ScopedService<corvane::platform::Processes> useProcesses{processes};
};

}  // namespace corvane::testing
