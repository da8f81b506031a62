// A real link over a pty line between two network namespaces: RasDialA brings
// it up, pages cross it intact, and the hang-up takes it down again.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "dialup/link_record.h"
#include "dialup/packet_pump.h"
#include "dialup/tun_interface.h"
#include "http_get.h"
#include "link_fixture.h"

namespace corvane::dialup::testing {
namespace {

const std::string kPage = "<html><body>Device status: ready</body></html>\n";
const std::string kPageUrl = std::string("http://") + kDeviceAddress + "/index.htm";
const std::string kBigUrl = std::string("http://") + kDeviceAddress + "/big.bin";

// Whether another program could take the line now.
bool LineFree(const std::string& device) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

using LinkJourney = LinkTest;

// Entry names are the user's: blanks, and dashes where options would start.
const std::string kEntry = "--Corvane device";

TEST_F(LinkJourney, PagesCrossTheLinkIntactAndTheHangUpRemovesIt) {
  const std::string big = testbed::Pattern(1 << 20);
  StartDevice({{"/index.htm", kPage}, {"/big.bin", big}});
  AddEntry(kEntry, line_->slavePath());

  HRASCONN handle;
  Dial(kEntry, &handle);
  ASSERT_NE(handle, nullptr);
  RASCONNSTATUSA status = PollLikeLauncher(handle);
  ASSERT_EQ(status.rasconnstate, RASCS_Connected) << "error " << status.dwError;
  EXPECT_STREQ(status.szDeviceType, "serial");
  EXPECT_EQ(status.szDeviceName, line_->slavePath());

  auto record = Record(kEntry);
  ASSERT_TRUE(record);
  EXPECT_TRUE(InterfaceExists(record->interface)) << record->interface;
  EXPECT_FALSE(LineFree(line_->slavePath())) << "the connection process must hold the line";

  // Noise on the line: a run with no END longer than any frame, a bad escape,
  // and a frame that is no IP packet. The link must carry on regardless.
  std::string noise(3000, '\x55');
  noise += "\xC0\x01\xDB\x02\xC0\xC0garbage\xC0";
  ASSERT_EQ(write(line_->master(), noise.data(), noise.size()), static_cast<ssize_t>(noise.size()));

  EXPECT_EQ(testbed::HttpGet(kPageUrl), kPage);
  auto download = testbed::HttpGet(kBigUrl, 30000);
  ASSERT_TRUE(download) << "the 1 MiB download did not complete";
  EXPECT_EQ(download->size(), big.size());
  EXPECT_TRUE(*download == big) << "the 1 MiB download arrived changed";

  EXPECT_EQ(RasHangUpA(handle), 0u);
  ASSERT_TRUE(WaitUntilDown(kEntry));
  EXPECT_FALSE(InterfaceExists(record->interface));
  EXPECT_TRUE(LineFree(line_->slavePath()));
  auto after = Record(kEntry);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->state, RASCS_Disconnected);
  EXPECT_EQ(after->error, ERROR_USER_DISCONNECTION);
  DWORD result = 0;
  Status(handle, &result);
  EXPECT_EQ(result, ERROR_INVALID_HANDLE) << "the handle is dead after the hang-up";
}


std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Checks `done` every 100 ms for up to `limitMs`: only a bound for a broken link.
template <class Done>
bool Eventually(Done done, int limitMs = 10000) {
  for (int waited = 0; !done(); waited += 100) {
    if (waited >= limitMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The interface's rx_dropped as the kernel counts it, in this thread's namespace.
std::uint64_t RxDropped(const std::string& interface) {
  std::istringstream lines(FileText("/proc/thread-self/net/dev"));
  std::string line;
  while (std::getline(lines, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos || line.substr(0, colon).find(interface) == std::string::npos) continue;
    std::istringstream fields(line.substr(colon + 1));
    std::uint64_t bytes, packets, errors, dropped;
    fields >> bytes >> packets >> errors >> dropped;
    return dropped;
  }
  return ~0ull;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(LinkJourney, AGarbledLineShowsItsCountersAndTheHintOnce) {
  // Nothing on the far end speaks SLIP: the test sends what a line at the
  // wrong speed delivers, bytes that never make a frame, more of them than
  // any frame may hold.
  AddEntry("Garbled", Line().slavePath());
  HRASCONN handle;
  Dial("Garbled", &handle);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
  auto record = Record("Garbled");
  ASSERT_TRUE(record);
  const std::string noise(3000, '\x55');
  ASSERT_EQ(write(line_->master(), noise.data(), noise.size()), static_cast<ssize_t>(noise.size()));

  const std::string log = LogPath(RuntimeDirectory(), "Garbled");
  ASSERT_TRUE(Eventually([&] { return FileText(log).find(kNoFrameHint) != std::string::npos; }))
      << FileText(log);
  std::string status;
  testbed::Run({ProgramBeside("corvane-dial"), "status", "Garbled"}, &status);
  EXPECT_NE(status.find("received 3000 bytes in 0 packets"), std::string::npos) << status;
  EXPECT_NE(status.find("3000 bytes outside any frame; 1 frame dropped (1 too long)"), std::string::npos)
      << status;
  EXPECT_GE(RxDropped(record->interface), 1u) << "the interface's own statistics show the drop";

  // More noise after the hint: the counters go on, the hint is not repeated.
  ASSERT_EQ(write(line_->master(), noise.data(), noise.size()), static_cast<ssize_t>(noise.size()));
  ASSERT_TRUE(Eventually([&] {
    auto r = Record("Garbled");
    return r && r->counters && r->counters->bytesFromLine == 6000;
  }));
  EXPECT_EQ(RasHangUpA(handle), 0u);
  ASSERT_TRUE(WaitUntilDown("Garbled"));
  const std::string written = FileText(log);
  EXPECT_EQ(Occurrences(written, kNoFrameHint), 1u) << written;
  EXPECT_NE(written.find("traffic: received 6000 bytes in 0 packets"), std::string::npos) << written;
}

TEST_F(LinkJourney, AGoodLinksCountersMatchItsTraffic) {
  StartDevice({{"/index.htm", kPage}});
  AddEntry("Good", line_->slavePath());
  HRASCONN handle;
  Dial("Good", &handle);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(PollLikeLauncher(handle).rasconnstate, RASCS_Connected);
  ASSERT_EQ(testbed::HttpGet(kPageUrl), kPage);
  // A page is a handful of TCP segments each way.
  std::optional<LinkRecord> r;
  ASSERT_TRUE(Eventually([&] {
    r = Record("Good");
    return r && r->counters && r->counters->packetsFromLine >= 3 && r->counters->packetsToLine >= 3;
  }));
  EXPECT_EQ(r->counters->bytesOutsideFrames, 0u);
  EXPECT_EQ(r->counters->FramesDropped(), 0u);
  EXPECT_GT(r->counters->bytesFromLine, kPage.size());
  EXPECT_GT(r->counters->bytesToLine, 0u);
  EXPECT_EQ(RasHangUpA(handle), 0u);
  ASSERT_TRUE(WaitUntilDown("Good"));
  EXPECT_EQ(FileText(LogPath(RuntimeDirectory(), "Good")).find(kNoFrameHint), std::string::npos);
}

}  // namespace
}  // namespace corvane::dialup::testing
