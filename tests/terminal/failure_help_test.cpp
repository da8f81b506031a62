// Every way a launcher run can fail, met as a user meets it: the launcher
// in a terminal (driven through a pseudo-terminal), a real link where the
// cause needs one (a device or a silent line at the far end of a SLIP line
// between two network namespaces made here, so those cases need root), and
// the failure dialog's Help pressed. In a terminal Help names the page in a
// message box that begins with what happened; the page's heading must say
// the same, and the section after it must be the one for that kind of
// failure. Where a link was involved, corvane-dial's status line and the
// attempt's log must agree. The causes and their words are the failure
// bench's, which the window test shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "child_output.h"
#include "ci_policy.h"
#include "failure_bench.h"
#include "pty_program.h"
#include "temp_dir.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kEntry = FailureBench::kEntry;
constexpr const char* kTab = "\t";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class FailureHelp : public ::testing::Test {
 public:
  void SetUp() override {
    try {
      bench_ = std::make_unique<FailureBench>(root_, FailureBenchPrograms{CORVANE_DIAL, DEMO_DEVICE});
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    std::string browser = std::string("\\\"") + PAGE_FETCHER + "\\\" \\\"" + PagePath().string() + "\\\" %1";
    Write(root_ / "config" / "corvane" / "registry.reg",
          "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.html]\r\n@=\"htmlfile\"\r\n\r\n"
          "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"" + browser + "\"\r\n");
  }

  void TearDown() override {
    launcher_.reset();
    bench_.reset();
  }

  fs::path PagePath() const { return root_ / "page.out"; }

  // The launcher under a shell (its browser outlives it), inside the PC's
  // namespace when there is one, behind `prefix` (a privilege change).
  PtyProgram& StartLauncher(const std::vector<std::string>& prefix = {}) {
    PtyLaunch launch;
    launch.program = "/bin/sh";
    launch.arguments = {"-c", "\"$@\"; status=$?; sleep 1; exit $status", "sh"};
    for (const std::string& word : bench_->Command(prefix, DIALGATE)) launch.arguments.push_back(word);
    launch.directory = root_.string();
    launch.environment = {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                          "XDG_DATA_HOME=" + (root_ / "data").string(), "TERM=xterm", "LC_CTYPE=C.UTF-8"};
    launcher_ = std::make_unique<PtyProgram>(launch);
    return *launcher_;
  }

  // OK in the main window, then Help in the failure dialog: the page Help
  // opened, or "" when none came.
  std::string PressOkThenHelp(PtyProgram& launcher) {
    if (!launcher.WaitForText("[> OK <]")) {
      ADD_FAILURE() << "no main window:\n" << launcher.Screen().Text();
      return {};
    }
    launcher.Type("\r");
    if (!launcher.WaitForText("Unable to connect to device.", 60s)) {
      ADD_FAILURE() << "no failure dialog:\n" << launcher.Screen().Text();
      return {};
    }
    // Tab takes the focus to Help, Enter presses it. Dialogs in a terminal
    // without a display leave no room for a browser: a message box says
    // what happened and names the page.
    launcher.Type(kTab);
    launcher.Type("\r");
    if (!launcher.WaitForText("The help is the page")) {
      ADD_FAILURE() << "Help named no page:\n" << launcher.Screen().Text();
      return {};
    }
    box_ = launcher.Screen().Text();
    std::smatch named;
    const std::regex pagePath(R"((/[^\s|]+\.html))");
    std::string page;
    if (std::regex_search(box_, named, pagePath)) page = ReadFile(named[1].str());
    launcher.Type("\r");  // the message box
    launcher.Type(kTab);
    launcher.Type("\r");  // OK ends the failure dialog
    EXPECT_TRUE(launcher.WaitForExit(20s).has_value()) << launcher.Screen().Text();
    return page;
  }

  TempDir scratch_;
  const fs::path root_{scratch_.Path()};
  std::unique_ptr<FailureBench> bench_;
  std::unique_ptr<PtyProgram> launcher_;
  std::string box_;  // the screen with Help's message box
};

class FailureHelpTable : public FailureHelp, public ::testing::WithParamInterface<FailureCause> {};

TEST_P(FailureHelpTable, HelpBeginsWithWhatHappenedAndTheMatchingSection) {
  const FailureCause& cause = GetParam();
  if (cause.needsLink) {
    const std::string why = WhyNoLinks();
    if (!why.empty() && SkippingForbidden()) FAIL() << "cannot run in CI: " << why;
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string noNamespaces = bench_->MakeNamespaces();
    ASSERT_EQ(noNamespaces, "");
  }
  std::vector<std::string> prefix;
  ASSERT_TRUE(cause.arrange(*bench_, prefix)) << "the case could not be set up";

  PtyProgram& launcher = StartLauncher(prefix);
  const std::string page = PressOkThenHelp(launcher);
  ASSERT_FALSE(page.empty()) << "Help opened no page\n" << launcher.Screen().Text();
  std::string heading = PageHeading(page);
  for (std::size_t at; (at = heading.find(root_.string())) != std::string::npos;)
    heading.replace(at, root_.string().size(), "ROOT");
  // In the test's XML report (--gtest_output=xml): what Help shows first for each cause.
  RecordProperty("help_first_line", heading);
  EXPECT_TRUE(heading.starts_with(cause.heading)) << heading;
  // The message box begins with the same words, wrapped to the box.
  std::string boxWords = box_.substr(0, box_.find("The help is the page"));
  for (char drop : {'|', '+', '-'}) boxWords.erase(std::remove(boxWords.begin(), boxWords.end(), drop), boxWords.end());
  std::string squeezed;
  for (char c : boxWords) if (c != ' ' && c != '\n') squeezed += c;
  std::string headingSqueezed;
  for (char c : PageHeading(page)) if (c != ' ' && c != '-') headingSqueezed += c;
  EXPECT_NE(squeezed.find(headingSqueezed.substr(0, 40)), std::string::npos) << box_;
  EXPECT_NE(PageText(page).find(cause.alsoSaid), std::string::npos) << PageText(page);
  EXPECT_EQ(PageFirstSection(page), cause.section) << page;

  if (!cause.statusSays.empty()) {
    const std::string status = bench_->Dial({"status", kEntry});
    EXPECT_NE(status.find(cause.statusSays), std::string::npos) << status;
  }
  if (!cause.logSays.empty()) {
    const std::string log = bench_->Dial({"log", kEntry});
    EXPECT_NE(log.find(cause.logSays), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Causes, FailureHelpTable, ::testing::ValuesIn(FailureCauses()),
                         [](const auto& info) { return std::string(info.param.name); });

// A line another user's program holds ends the dial at once with the
// "already in use" message, which has no Help: the terminal says who holds it.
TEST_F(FailureHelp, LineInUseByAnotherUserNamesTheProgramAndTheUser) {
  const std::string why = WhyNoLinks();
  if (!why.empty() && SkippingForbidden()) FAIL() << "cannot run in CI: " << why;
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(bench_->MakeNamespaces(), "");
  bench_->WriteSettings(FailureBench::kDeviceAddress);
  const std::string line = bench_->StartDevice();
  ASSERT_FALSE(line.empty());
  bench_->WriteEntry(line);
  ChildWithOutput holder =
      StartWithOutput({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sleep", "60"});
  ASSERT_GT(holder.pid, 0);
  bench_->Started(holder.pid);
  char lock[16];
  std::snprintf(lock, sizeof lock, "%10d\n", holder.pid);
  std::string lockName = line.substr(std::string("/dev/").size());
  std::replace(lockName.begin(), lockName.end(), '/', '_');
  const std::string plantedLock = "/var/lock/LCK.." + lockName;
  bench_->Planted(plantedLock);
  Write(plantedLock, lock);

  PtyProgram& launcher = StartLauncher();
  ASSERT_TRUE(launcher.WaitForText("[> OK <]")) << launcher.Screen().Text();
  launcher.Type("\r");
  ASSERT_TRUE(launcher.WaitForText("Connection already in use", 20s)) << launcher.Screen().Text();
  launcher.Type("\r");
  EXPECT_TRUE(launcher.WaitForExit(10s).has_value());
  // What the program said on its standard error is in the terminal once it is done.
  const std::string said = launcher.Screen().Text();
  EXPECT_NE(said.find("is in use by sleep (pid " + std::to_string(holder.pid) + ", user nobody"), std::string::npos)
      << said;
}

}  // namespace
}  // namespace corvane::testing
