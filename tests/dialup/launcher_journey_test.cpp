// The launcher's journey over a real link: main window, dial, probes, browser.
#include <cstdio>
#include <sstream>

#include "dialup/link_client.h"
#include "dialup/tun_interface.h"
#include "launcher_link_fixture.h"

namespace corvane::dialup::testing {
namespace {

TEST_F(LauncherOverLink, OpensTheDevicePageAndLeavesTheLinkUpForTheServiceToEnd) {
  StartDevice({{"/index.htm", kDevicePage}});
  AddEntry("Device", Line().slavePath());
  WriteSettings("Device");

  auto windows = [](const script::Transcript& transcript) {
    EXPECT_TRUE(transcript.HasInOrder({"close 102", "open 132 \"Corvane\" centred", "close 132"}))
        << transcript.Text();
    EXPECT_TRUE(transcript.Matching("open 133").empty()) << transcript.Text();
    EXPECT_TRUE(transcript.Matching("box").empty()) << transcript.Text();
  };
  EXPECT_TRUE(RunLauncherProcess(windows)) << "the launcher's run failed; see above";
  EXPECT_EQ(FetchedPage(), kDevicePage);

  auto record = Record("Device");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, RASCS_Connected) << "the link must outlive the launcher's run";
  EXPECT_TRUE(ConnectionProcessAlive(RuntimeDirectory(), "Device"));
  EXPECT_TRUE(InterfaceExists(record->interface));

  // People see and end the link with the service's own command.
  const std::string command = ProgramBeside("corvane-dial");
  std::string said;
  EXPECT_EQ(testbed::Run({command, "status", "Device"}, &said), 0) << said;
  EXPECT_NE(said.find("connected on " + record->interface), std::string::npos) << said;
  EXPECT_EQ(testbed::Run({command, "hangup", "Device"}, &said), 0) << said;
  EXPECT_TRUE(WaitUntilDown("Device"));
  EXPECT_EQ(testbed::Run({command, "status", "Device"}, &said), 1) << said;
  EXPECT_FALSE(InterfaceExists(record->interface));
}

TEST_F(LauncherOverLink, ARunWhileTheLinkIsUpGoesStraightToTheProbesOnTheSameLink) {
  StartDevice({{"/index.htm", kDevicePage}});
  AddEntry("Device", Line().slavePath());
  WriteSettings("Device");
  script::Transcript first;
  RunLauncher(first);
  ASSERT_EQ(FetchedPage(), kDevicePage);
  auto before = Record("Device");
  ASSERT_TRUE(before);

  script::Transcript second;
  RunLauncher(second);
  EXPECT_EQ(FetchedPage(), kDevicePage);
  auto after = Record("Device");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->attempt, before->attempt) << "the second run must not dial a new link";
  EXPECT_EQ(after->pid, before->pid);
  EXPECT_EQ(after->state, RASCS_Connected);
}

// ICMP echo counters of this thread's namespace (the PC's), from the kernel.
struct EchoCounts {
  long requestsOut = -1, repliesIn = -1;
};

EchoCounts PcEchoCounts() {
  std::string snmp;
  testbed::Run({"cat", "/proc/net/snmp"}, &snmp);  // a process of the PC's namespace
  std::istringstream lines(snmp);
  std::string names, values;
  while (std::getline(lines, names) && !names.starts_with("Icmp:")) {}
  std::getline(lines, values);
  std::istringstream n(names), v(values);
  EchoCounts counts;
  for (std::string name, value; n >> name && v >> value;) {
    if (name == "OutEchos") counts.requestsOut = std::stol(value);
    if (name == "InEchoReps") counts.repliesIn = std::stol(value);
  }
  return counts;
}

// A device that greets its line and glues its first reply to the greeting:
// the launcher's first probe must be answered all the same, whether the
// receiver recovers that reply or a dialogue in the entry swallows the
// greeting.
TEST_F(LauncherOverLink, AGreetingDeviceAnswersTheFirstProbe) {
  const struct {
    const char* name;
    const char* entryLines;
  } cases[] = {
      {"Recovered", ""},
      {"Dialogue", "send0=\\r\\c\nexpect1=Device ready ...\\r\\n\ntimeout=10\n"},
  };
  StartDevice({{"/index.htm", kDevicePage}}, /*greeting=*/true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddEntry(c.name, Line().slavePath(), c.entryLines);
    WriteSettings(c.name);
    std::remove(PagePath().c_str());
    EchoCounts before = PcEchoCounts();
    script::Transcript transcript;
    RunLauncher(transcript);
    EXPECT_EQ(FetchedPage(), kDevicePage);
    EXPECT_TRUE(transcript.Matching("open 133").empty()) << transcript.Text();
    EchoCounts after = PcEchoCounts();
    ASSERT_GE(before.requestsOut, 0) << "no ICMP counters in /proc/net/snmp";
    EXPECT_GT(after.requestsOut, before.requestsOut);
    EXPECT_EQ(after.repliesIn - before.repliesIn, after.requestsOut - before.requestsOut)
        << "a probe went unanswered";
    EXPECT_EQ(HangUpEntry(c.name), 0u);
    ASSERT_TRUE(WaitUntilDown(c.name));
    // The next case dials a device that greets again.
    device_.reset();
    StartDevice({{"/index.htm", kDevicePage}}, /*greeting=*/true);
  }
}

// The launcher's wait has no time-out of its own: the service's dial
// time-out must end it, with the failure dialog and then the hang-up.
TEST_F(LauncherOverLink, AModemThatNeverAnswersEndsTheWaitWithTheFailureDialog) {
  testbed::FakeModem silent(Line().master(), "");
  AddEntry("Device", Line().slavePath(), "phone=5551234\ntimeout=1\n");
  WriteSettings("Device");
  // Programs the launcher starts are recorded, not run: the run is over once
  // RunLauncher returns, so an empty record means nothing was started.
  corvane::testing::FakeProcesses processes;
  const corvane::platform::ScopedService<corvane::platform::Processes> useProcesses(processes);
  script::Transcript transcript;
  RunLauncher(transcript, [](script::UserScript& s) {
    s.InDialog(IDD_CONNECT_FAILED, {user::Press(IDOK)});
  });
  EXPECT_TRUE(transcript.HasInOrder({"open 132 \"Corvane\" centred", "open 133 \"Corvane\" centred",
                                     "close 133", "close 132"}))
      << transcript.Text();
  EXPECT_TRUE(WaitUntilDown("Device"));
  auto record = Record("Device");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->error, ERROR_NO_ANSWER);
  EXPECT_TRUE(processes.commandLines.empty()) << "no browser may start after a failed dial";
}

// A line with nothing on the far end comes up (a direct line has nobody to
// answer the dial), but no echo request is answered: the link is hung up
// before the failure dialog shows, and nothing is started.
TEST_F(LauncherOverLink, ADeviceThatNeverAnswersIsHungUpBeforeTheFailureDialog) {
  AddEntry("Device", Line().slavePath());
  WriteSettings("Device");
  corvane::testing::FakeProcesses processes;
  const corvane::platform::ScopedService<corvane::platform::Processes> useProcesses(processes);
  bool downWhileDialogShown = false;
  auto linkIsDown = user::Check([&](const script::ScriptedDialog&) {
    downWhileDialogShown = WaitUntilDown("Device");
  });
  script::Transcript transcript;
  RunLauncher(transcript, [&](script::UserScript& s) {
    s.InDialog(IDD_CONNECT_FAILED, {linkIsDown, user::Press(IDOK)});
  });
  EXPECT_TRUE(downWhileDialogShown) << "the hang-up must come before the failure dialog";
  EXPECT_TRUE(transcript.HasInOrder({"open 132 \"Corvane\" centred", "open 133 \"Corvane\" centred",
                                     "close 133", "close 132"}))
      << transcript.Text();
  EXPECT_TRUE(processes.commandLines.empty());
  auto record = Record("Device");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->error, ERROR_USER_DISCONNECTION);
}

// Another entry on a line that is in use: the first status query fails, so
// the launcher says the connection is in use; the link holding the line stays.
TEST_F(LauncherOverLink, ASecondEntryOnALineInUseIsRefusedAndTheFirstLinkStays) {
  StartDevice({{"/index.htm", kDevicePage}});
  AddEntry("Device", Line().slavePath());
  AddEntry("Other", Line().slavePath());
  HRASCONN first;
  Dial("Device", &first);
  ASSERT_EQ(PollLikeLauncher(first).rasconnstate, RASCS_Connected);

  WriteSettings("Other");
  script::Transcript transcript;
  RunLauncher(transcript, [](script::UserScript& s) { s.AnswerBox(IDOK); });
  EXPECT_TRUE(transcript.Has(
      "box owner=none \"Corvane\" \"Error: Connection already in use\" MB_OK -> 1"))
      << transcript.Text();
  EXPECT_TRUE(transcript.Matching("open 132").empty()) << transcript.Text();
  EXPECT_TRUE(ConnectionProcessAlive(RuntimeDirectory(), "Device"));
  EXPECT_EQ(Status(first).rasconnstate, RASCS_Connected);
  RasHangUpA(first);
}

}  // namespace
}  // namespace corvane::dialup::testing
