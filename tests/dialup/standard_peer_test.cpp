// Links against slirp, a SLIP implementation this project did not write, so
// that a misunderstanding of framing shared by our two ends cannot pass.
// slirp runs in a namespace of the test's own with no route out; the tests
// talk only to slirp's alias address, which slirp answers itself.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <thread>

#include "ci_policy.h"
#include "link_fixture.h"

namespace corvane::dialup::testing {
namespace {

using testbed::SlirpPeer;

class StandardPeer : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::string why = SlirpPeer::UnavailableReason(); !why.empty()) {
      if (corvane::testing::SkippingForbidden()) FAIL() << why << " (CI=true: not skipping)";
      GTEST_SKIP() << why;
    }
    deviceNs_ = std::make_unique<testbed::NetNamespace>("slirp");
  }
  void TearDown() override {
    LinkTest::TearDown();  // hangs up first, so slirp never sees the line drop mid-packet
    slirp_.reset();
  }

  void StartSlirp() { slirp_ = std::make_unique<SlirpPeer>(*deviceNs_, Line().master()); }

  void AddSlirpEntry(const std::string& name, const std::string& extraLines = "") {
    std::ofstream(home_->Path() + "/" + phonebook_, std::ios::app)
        << "[" << name << "]\ndevice=" << Line().slavePath() << "\nlocal=" << SlirpPeer::kClient
        << "\nremote=" << SlirpPeer::kHost << "\n" << extraLines << "\n";
  }

  // One echo request of `payload` bytes; true when its reply came in time.
  static bool Ping(int payload, int waitSeconds) {
    std::string output;
    int status = testbed::Run({"ping", "-n", "-c", "1", "-W", std::to_string(waitSeconds), "-s",
                               std::to_string(payload), SlirpPeer::kHost},
                              &output, waitSeconds + 5);
    if (status != 0) std::cerr << output;
    return status == 0;
  }

  // Waits (bounded) until the entry's record reaches `state`.
  bool ReachesState(const std::string& entry, DWORD state) const {
    for (int waited = 0; waited < 10000; waited += 5) {
      auto r = Record(entry);
      if (r && r->state == state) return true;
      if (r && IsFinished(*r)) return false;
      usleep(5000);
    }
    return false;
  }

  std::unique_ptr<SlirpPeer> slirp_;
};

// slirp's MTU is 1500: its replies to requests above 1006 bytes come back
// as frames longer than our own MTU, which a standard peer is entitled to send.
TEST_F(StandardPeer, EchoRepliesOfEverySizeUpToThePeersMtuArrive) {
  StartSlirp();
  AddSlirpEntry("Slirp");
  HRASCONN handle;
  Dial("Slirp", &handle);
  ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
  for (int payload : {56, 978, 1000, 1400, 1472}) {
    SCOPED_TRACE(payload);
    EXPECT_TRUE(Ping(payload, 2)) << "no echo reply of " << payload + 28 << " bytes";
  }
  RasHangUpA(handle);
}

// From an MTU of 1280 the kernel would give the interface an IPv6 link-local
// address and send router solicitations down a line that carries only IPv4.
TEST_F(StandardPeer, AnInterfaceWithALargeMtuGetsNoIPv6) {
  StartSlirp();
  AddSlirpEntry("Wide", "mtu=1500\n");
  HRASCONN handle;
  Dial("Wide", &handle);
  ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
  std::string interface = Record("Wide")->interface, disabled, addresses;
  // Read by processes of the link's namespace (this thread's, not the process's).
  testbed::Run({"cat", "/proc/sys/net/ipv6/conf/" + interface + "/disable_ipv6"}, &disabled);
  testbed::Run({"ip", "-6", "addr", "show", "dev", interface}, &addresses);
  EXPECT_EQ(disabled, "1\n");
  EXPECT_EQ(addresses, "");
  EXPECT_TRUE(Ping(1472, 2));
  RasHangUpA(handle);
}

// slirp greets the line when it starts and sends its first packet with no
// END in front: greeting and reply arrive as one frame. The first probe must
// still be answered, not waited out.
TEST_F(StandardPeer, TheFirstReplyAfterTheGreetingIsAnswered) {
  AddSlirpEntry("Slirp");
  HRASCONN handle;
  Dial("Slirp", &handle);
  ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
  StartSlirp();  // only now: a greeting before the line is opened would be flushed away
  EXPECT_TRUE(Ping(56, 1));
  RasHangUpA(handle);
}

// A dialogue that waits for slirp's last line of greeting: the link comes up
// only after it, and carries packets.
TEST_F(StandardPeer, ADialogueWaitsForTheGreetingBeforeSlipStarts) {
  AddSlirpEntry("Chat", "expect1=SLiRP Ready ...\\r\\n\ntimeout=10\n");
  HRASCONN handle;
  Dial("Chat", &handle);
  ASSERT_TRUE(ReachesState("Chat", RASCS_ConnectDevice));
  StartSlirp();
  ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
  EXPECT_TRUE(Ping(56, 1));
  RasHangUpA(handle);
}

// A text that never comes ends the attempt after the entry's time-out with
// 638, and the line on stderr says which text and what came instead.
TEST_F(StandardPeer, ADialogueTextThatNeverComesFailsNamingIt) {
  AddSlirpEntry("Login", "expect1=login:\nsend1=corvane\ntimeout=1\n");
  std::string output;
  int status = -1;
  std::thread dial([&] {
    status = testbed::Run({ProgramBeside("corvane-dial"), "up", "Login"}, &output, 20);
  });
  bool waiting = ReachesState("Login", RASCS_ConnectDevice);
  if (waiting) StartSlirp();
  dial.join();
  ASSERT_TRUE(waiting);
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("expect1 'login:'"), std::string::npos) << output;
  EXPECT_NE(output.find("SLiRP Ready"), std::string::npos) << output;
  EXPECT_NE(output.find("638"), std::string::npos) << output;
  auto record = Record("Login");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->error, ERROR_REQUEST_TIMEOUT);
}

}  // namespace
}  // namespace corvane::dialup::testing
