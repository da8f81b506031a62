// The echo helper for a user who may open no ICMP socket: what that user is
// told when the helper cannot serve, what the helper refuses to send, and
// that it holds no privilege while it waits for an answer. Its answers
// themselves are checked by the EchoNetwork and ForgedReplies tests.
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "echo_probe.h"
#include "win32/icmp.h"

namespace {

class EchoHelper : public ::testing::Test {
 protected:
  static constexpr const char* kSilent = "10.77.3.9";  // on a link with nobody at its far end

  void SetUp() override {
    REQUIRE_NETWORK_NAMESPACES();
    ns_ = std::make_unique<corvane::netns::Namespace>("icmp-hl");
    ns_->Exec({"ip", "link", "add", "d0", "type", "veth", "peer", "name", "d1"});
    ns_->Exec({"ip", "addr", "add", "10.77.3.1/24", "dev", "d0"});
    ns_->Exec({"ip", "link", "set", "d0", "up"});
    ns_->Exec({"ip", "link", "set", "d1", "up"});
    SelectSocketKind(*ns_, SocketKind::Helper);
  }

  std::unique_ptr<corvane::netns::Namespace> ns_;
};

// No handle, and the one line on stderr says what is wrong with the helper
// and what fixes it, beside the group-wide alternative.
TEST_F(EchoHelper, HelperThatCannotServeIsNamedWithTheFix) {
  struct Case {
    const char* what;
    bool removeHelper;
    std::string expected;  // after the helper's path
  };
  const Case cases[] = {
      {"helper without capability", false, " has no CAP_NET_RAW; run `setcap cap_net_raw+ep "},
      {"helper missing", true, " is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HelperInstallation install(HelperGrant::None);
    if (c.removeHelper) std::filesystem::remove(install.HelperPath());
    std::string hint;
    const ProbeResult r = install.ProbeAsUser(*ns_, {.destination = "127.0.0.1"}, &hint);
    ASSERT_EQ(r.failure, "");
    EXPECT_FALSE(r.created);
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(std::count(hint.begin(), hint.end(), '\n'), 1) << hint;
    EXPECT_NE(hint.find(install.HelperPath() + c.expected), std::string::npos) << hint;
    EXPECT_NE(hint.find("net.ipv4.ping_group_range"), std::string::npos) << hint;
  }
}

TEST_F(EchoHelper, PrivilegedHelperAnswersTheUser) {
  HelperInstallation install(HelperGrant::RawSocket);
  std::string stderrText;
  const ProbeResult r = install.ProbeAsUser(*ns_, {.destination = "127.0.0.1"}, &stderrText);
  ASSERT_EQ(r.failure, "");
  ASSERT_TRUE(r.created) << stderrText;
  EXPECT_EQ(r.socketKind, "none");
  ASSERT_EQ(r.count, 1u) << "last error " << r.lastError << "; " << stderrText;
  EXPECT_EQ(r.status, IP_SUCCESS);
  EXPECT_EQ(r.data, kDoPing);
  EXPECT_EQ(stderrText, "");
}

// What the helper will not send, whoever asks: a wrong destination comes back
// from IcmpSendEcho as a bad destination at once, without a helper started.
TEST_F(EchoHelper, BroadcastAndMulticastAreBadDestinations) {
  HelperInstallation install(HelperGrant::RawSocket);
  for (const char* destination : {"224.0.0.1", "255.255.255.255", "0.0.0.0", "240.1.2.3"}) {
    SCOPED_TRACE(destination);
    const ProbeResult r = install.ProbeAsUser(*ns_, {.destination = destination});
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(r.lastError, IP_BAD_DESTINATION);
    EXPECT_LT(r.elapsedMs, kProbeTimeOutMs);
  }
}

// The helper's own bounds, for a caller that runs it directly.
TEST_F(EchoHelper, HelperRefusesRequestsOutsideItsBounds) {
  HelperInstallation install(HelperGrant::RawSocket);
  const std::vector<std::vector<std::string>> refused = {
      {"224.0.0.1", "1000", "-", "-"},
      {"255.255.255.255", "1000", "-", "-"},
      {"10.1.1", "1000", "-", "-"},
      {"127.0.0.1 ", "1000", "-", "-"},
      {"127.0.0.1", "60001", "-", "-"},
      {"127.0.0.1", "-5", "-", "-"},
      {"127.0.0.1", "1000", "0", "-"},
      {"127.0.0.1", "1000", "256", "-"},
      {"127.0.0.1", "1000", "-", "abc"},
      {"127.0.0.1", "1000", "-", "zz"},
      {"127.0.0.1", "1000", "-"},
  };
  for (const auto& arguments : refused) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1] + " " + arguments[2]);
    std::vector<std::string> command = {install.HelperPath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const corvane::netns::CommandResult r = ns_->TryExec(HelperInstallation::AsUser(command));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output.rfind("corvane-echo: ", 0), 0u) << r.output;
  }
  // The most data IcmpSendEcho can give passes; the kernel then refuses a
  // datagram that large, as it does for the in-process sockets.
  const corvane::netns::CommandResult largest = ns_->TryExec(HelperInstallation::AsUser(
      {install.HelperPath(), "127.0.0.1", "1000", "-", std::string(2 * 65535, 'a')}));
  EXPECT_EQ(largest.status, 0) << largest.output;
  EXPECT_EQ(largest.output, "not-sent " + std::to_string(IP_PACKET_TOO_BIG) + "\n");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The process running `program`, or 0.
pid_t FindProcess(const std::string& program) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path() / "exe", error) == program) {
      return std::stoi(entry.path().filename());
    }
  }
  return 0;
}

std::string StatusField(const std::string& status, const std::string& name) {
  const std::size_t at = status.find("\n" + name + ":\t");
  if (at == std::string::npos) return "?";
  const std::size_t begin = at + name.size() + 3;
  return status.substr(begin, status.find('\n', begin) - begin);
}

// Caught while it waits for an answer (in ppoll, after its socket was
// opened), the helper holds no capability in any set, may gain none, and is
// the calling user through and through.
TEST_F(EchoHelper, HelperHoldsNoPrivilegeWhileItWaits) {
  HelperInstallation install(HelperGrant::RawSocket);
  corvane::netns::Child helper = ns_->StartCommand(
      HelperInstallation::AsUser({install.HelperPath(), kSilent, "5000", "-", "-"}));
  pid_t pid = 0;
  std::string syscallLine;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!pid) pid = FindProcess(install.HelperPath());
    if (pid) syscallLine = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
    if (syscallLine.rfind(std::to_string(SYS_ppoll) + " ", 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(pid, 0) << "the helper did not start";
  ASSERT_EQ(syscallLine.rfind(std::to_string(SYS_ppoll) + " ", 0), 0u)
      << "the helper never waited: " << syscallLine;
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  helper.Stop();
  for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"}) {
    EXPECT_EQ(StatusField(status, set), "0000000000000000") << set;
  }
  EXPECT_EQ(StatusField(status, "NoNewPrivs"), "1");
  const std::string id = std::to_string(kProbeUser);
  EXPECT_EQ(StatusField(status, "Uid"), id + "\t" + id + "\t" + id + "\t" + id);
  EXPECT_EQ(StatusField(status, "Gid"), id + "\t" + id + "\t" + id + "\t" + id);
}

}  // namespace
