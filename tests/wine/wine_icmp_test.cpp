// The launcher's probe under Wine, on the system's own ICMP service, against
// addresses inside a network namespace this test makes: the namespace's end
// of a veth pair answers, an address on the same link that nobody holds does not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ci_policy.h"
#include "netns.h"

namespace {

class WineIcmpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& why = corvane::netns::UnavailableReason();
    if (!why.empty()) {
      if (corvane::testing::SkippingForbidden()) FAIL() << why;
      GTEST_SKIP() << why;
    }
  }

  // PingDevice's answer for `address`, from probe_device.exe under Wine.
  static int ProbeUnderWine(const std::string& address) {
    return corvane::netns::RunCommand({"env", "CORVANE_WINEPREFIX=" WINE_PREFIX, WINE_RUN, PROBE_DEVICE_EXE, address})
        .status;
  }
};

TEST_F(WineIcmpTest, TheDeviceInANamespaceAnswersAndAnUnheldAddressDoesNot) {
  corvane::netns::Namespace device("wineicmp");
  const std::string here = "cvw" + std::to_string(getpid() % 100000) + "a";
  const std::string there = "cvw" + std::to_string(getpid() % 100000) + "b";
  ASSERT_TRUE(corvane::netns::RunCommand({"ip", "link", "add", here, "type", "veth", "peer", "name", there, "netns",
                                 device.name()})
                  .ok());
  ASSERT_TRUE(corvane::netns::RunCommand({"ip", "addr", "add", "10.203.7.1/24", "dev", here}).ok());
  ASSERT_TRUE(corvane::netns::RunCommand({"ip", "link", "set", here, "up"}).ok());
  device.Exec({"ip", "addr", "add", "10.203.7.2/24", "dev", there});
  device.Exec({"ip", "link", "set", there, "up"});

  EXPECT_EQ(ProbeUnderWine("10.203.7.2"), 1) << "the namespace's address did not answer";
  EXPECT_EQ(ProbeUnderWine("10.203.7.3"), 0) << "an address nobody holds answered";
  // The root side goes with the namespace; removed here too in case it lingers.
  corvane::netns::RunCommand({"ip", "link", "del", here});
}

}  // namespace
