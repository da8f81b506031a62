// The failed runs that need a link, met in the real windows under Xvfb: the
// launcher in the PC's network namespace, a SLIP line to the demo device (or
// a silent line) in the other, OK pressed, and Help clicked in the failure
// dialog. The page the browser is given must begin with what happened on
// this attempt and go on with the matching section; corvane-dial's status
// line and the attempt's log must say the same. The causes, how each is made
// and the words each must show are the failure bench's, the same table the
// terminal meets. Links need root.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "ci_policy.h"
#include "failure_bench.h"
#include "launcher/resource_ids.h"
#include "launcher/resources.h"
#include "program_run.h"
#include "program_test.h"

namespace corvane::guitest {
namespace {

using namespace std::chrono_literals;
using corvane::testing::FailureBench;
using corvane::testing::FailureCause;

class FailureHelpWindows : public ProgramTest, public ::testing::WithParamInterface<FailureCause> {};

TEST_P(FailureHelpWindows, HelpBeginsWithWhatHappenedAndTheMatchingSection) {
  const FailureCause& cause = GetParam();
  const std::string why = corvane::testing::WhyNoLinks();
  if (!why.empty() && corvane::testing::SkippingForbidden()) FAIL() << "cannot run in CI: " << why;
  if (!why.empty()) GTEST_SKIP() << why;
  std::unique_ptr<FailureBench> bench;
  try {
    bench = std::make_unique<FailureBench>(home_.Path(), corvane::testing::FailureBenchPrograms{CORVANE_DIAL, DEMO_DEVICE});
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  ASSERT_EQ(bench->MakeNamespaces(), "");
  const std::string savedPage = SavingBrowser();
  std::vector<std::string> prefix;
  ASSERT_TRUE(cause.arrange(*bench, prefix)) << "the case could not be set up";
  std::filesystem::create_directories(WorkFolder());
  const res::DialogTemplate& mainTemplate = *LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG);
  const res::DialogTemplate& failed = *LauncherResources().FindDialog(IDD_CONNECT_FAILED);

  const std::vector<std::string> command = bench->Command(prefix, DIALGATE_PROGRAM);
  ProgramRun dialgate(command.front(), WorkFolder(), Environment(), {command.begin() + 1, command.end()});
  ASSERT_TRUE(WaitForWindow(mainTemplate.caption)) << "dialgate's main window did not appear";
  User().Key(XK_Return);
  // The probes of a link that comes up take their time before the dialog.
  const auto dialog = WaitForFailureDialog(90s);
  ASSERT_TRUE(dialog) << "no failure dialog";
  ClickControl(*dialog, failed, IDC_HELP_BUTTON);
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(savedPage); }, 10s)) << "Help opened no page";
  const std::string page = home_.Read("page.html");
  const std::string heading = corvane::testing::PageHeading(page);
  // In the test's XML report (--gtest_output=xml): what Help shows first for each cause.
  RecordProperty("help_first_line", heading);
  EXPECT_TRUE(heading.starts_with(cause.heading)) << heading;
  EXPECT_NE(corvane::testing::PageText(page).find(cause.alsoSaid), std::string::npos) << page;
  EXPECT_EQ(corvane::testing::PageFirstSection(page), cause.section) << page;
  ClickControl(*dialog, failed, IDOK);  // the focus stayed on Help
  EXPECT_TRUE(dialgate.WaitForExit(10s).has_value()) << "OK did not end dialgate";

  const std::string status = bench->Dial({"status", FailureBench::kEntry});
  EXPECT_NE(status.find(cause.statusSays), std::string::npos) << status;
  const std::string log = bench->Dial({"log", FailureBench::kEntry});
  EXPECT_NE(log.find(cause.logSays), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Causes, FailureHelpWindows, ::testing::ValuesIn(corvane::testing::LinkFailureCauses()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::guitest
