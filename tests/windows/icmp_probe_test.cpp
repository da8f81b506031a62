// The launcher's reachability probe on the system's own ICMP service (Wine's
// here), against this machine's loopback address only.
#include <gtest/gtest.h>

#include "launcher/reachability_probe.h"

namespace {

TEST(IcmpProbeTest, TheLoopbackAddressAnswersThroughTheSystemsEchoService) {
  EXPECT_EQ(PingDevice("127.0.0.1"), 1);
}

}  // namespace
