// A live link (the sanitizer build of corvane-link) fed a long stream of
// hostile bytes from the device's side, mixed with the device's own traffic
// and page fetches through the link. Afterwards the link must still carry a
// page, must have dropped every kind of hostile frame by its counters, must
// not have grown in memory since its warm-up, and the sanitizers must have
// reported nothing, at its exit included.
//
// CORVANE_SOAK_SECONDS sets how long it feeds (the build's default when
// unset); CORVANE_SOAK_SEED repeats the stream of an earlier run.
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "dialup/ipv4_packet.h"
#include "dialup/link_counters.h"
#include "dialup/link_record.h"
#include "hostile_line.h"
#include "http_get.h"
#include "link_fixture.h"
#include "temp_dir.h"

namespace corvane::dialup::testing {
namespace {

const std::string kEntry = "Soak";
const std::string kPageUrl = std::string("http://") + kDeviceAddress + "/status.bin";
// How much the link's resident memory may grow from the end of its warm-up
// to the end of the feed: a fixed room for the allocator settling, and a
// little per second for ASan's quarantine of what the link frees now and
// then (a clean link grew some 2 KiB a second over a minute). A link that
// keeps one allocation per frame (ASan gives each at least 32 bytes) grows
// by far more: the feed brings thousands of frames a second.
constexpr long kSettlingKiB = 256;
constexpr long kQuarantineKiBPerSecond = 4;

unsigned EnvNumber(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// VmRSS of a process in KiB, or -1 when it is gone.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Every report the sanitizers wrote into `folder`, one after the other.
std::string Reports(const std::string& folder) {
  std::string all;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return "cannot read " + folder;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream file(folder + "/" + e->d_name);
    all += std::string("== ") + e->d_name + "\n" +
           std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  closedir(dir);
  return all;
}

struct Fetches {
  std::atomic<int> whole{0};
  std::atomic<int> failed{0};
  std::atomic<int> changed{0};
};

class LinkSoak : public LinkTest {
 protected:
  void TearDown() override {
    stopFetching_ = true;
    if (fetcher_.joinable()) fetcher_.join();
    hostile_.reset();
    LinkTest::TearDown();
    deviceLine_.reset();
  }

  // The device on its own pty, reached from the link's line through the
  // hostile relay.
  void StartDeviceBehindRelay(const std::map<std::string, std::string>& pages, unsigned seed) {
    deviceNs_ = std::make_unique<testbed::NetNamespace>("device");
    deviceLine_ = std::make_unique<testbed::PtyLine>();
    device_ = std::make_unique<testbed::Device>(*deviceNs_, deviceLine_->master(), kDeviceAddress,
                                                kPcAddress, pages);
    hostile_ = std::make_unique<soak::HostileLine>(
        Line().master(), deviceLine_->slave(),
        soak::HostileBytes(seed, *ParseIPv4(kDeviceAddress), *ParseIPv4(kPcAddress)));
  }

  // Fetches the page over and over until told to stop: the valid traffic
  // that crosses the link while the hostile bytes do.
  void StartFetching(const std::string& page) {
    fetcher_ = std::thread([this, page] {
      while (!stopFetching_) {
        auto body = testbed::HttpGet(kPageUrl, 10000);
        if (!body) {
          ++fetches_.failed;
        } else if (*body != page) {
          ++fetches_.changed;
        } else {
          ++fetches_.whole;
        }
      }
    });
  }

  std::unique_ptr<testbed::PtyLine> deviceLine_;
  std::unique_ptr<soak::HostileLine> hostile_;
  std::thread fetcher_;
  std::atomic<bool> stopFetching_{false};
  Fetches fetches_;
};

TEST_F(LinkSoak, HostileBytesFromTheDeviceLeaveTheLinkCarryingPagesWithoutGrowing) {
  const unsigned seconds = EnvNumber("CORVANE_SOAK_SECONDS", CORVANE_SOAK_DEFAULT_SECONDS);
  const unsigned seed = EnvNumber("CORVANE_SOAK_SEED", std::random_device{}());
  const unsigned warmUp = std::max(2u, seconds / 5);
  std::cout << "soak: " << seconds << " s (warm-up " << warmUp << " s), CORVANE_SOAK_SEED=" << seed << "\n";

  // Sanitizer reports of the link (it inherits this environment) go to files
  // the test reads, so nothing it says is lost with its standard error.
  corvane::testing::TempDir reports;
  const std::string logPath = "log_path=" + reports.Path() + "/link";
  testbed::ScopedEnv asan("ASAN_OPTIONS", logPath + ":detect_leaks=1");
  testbed::ScopedEnv ubsan("UBSAN_OPTIONS", logPath + ":print_stacktrace=1");

  const std::string page = testbed::Pattern(16 * 1024);
  StartDeviceBehindRelay({{"/status.bin", page}}, seed);
  AddEntry(kEntry, Line().slavePath());
  HRASCONN handle;
  Dial(kEntry, &handle);
  ASSERT_NE(handle, nullptr);
  RASCONNSTATUSA status = PollLikeLauncher(handle);
  ASSERT_EQ(status.rasconnstate, RASCS_Connected) << "error " << status.dwError;
  const auto record = Record(kEntry);
  ASSERT_TRUE(record);
  ASSERT_EQ(testbed::HttpGet(kPageUrl), page) << "the link carries no page before the feed";

  hostile_->Feed(true);
  StartFetching(page);
  std::this_thread::sleep_for(std::chrono::seconds(warmUp));
  const long warm = ResidentKiB(record->pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds - std::min(seconds, warmUp)));
  const long end = ResidentKiB(record->pid);
  hostile_->Feed(false);
  stopFetching_ = true;
  fetcher_.join();

  const soak::HostileBytes fed = hostile_->Fed();
  std::size_t fedBytes = 0;
  for (std::size_t kind = 0; kind < fed.Fed().size(); ++kind) {
    const auto& tally = fed.Fed()[kind];
    fedBytes += tally.bytes;
    std::cout << "fed " << soak::Name(static_cast<soak::Hostile>(kind)) << ": " << tally.pieces << " pieces, "
              << tally.bytes << " bytes\n";
  }
  std::cout << "fed " << fedBytes << " hostile bytes between " << hostile_->DeviceFrames()
            << " device frames; pages fetched whole " << fetches_.whole << ", failed " << fetches_.failed
            << ", changed " << fetches_.changed << "; link VmRSS " << warm << " KiB after warm-up, " << end
            << " KiB at the end\n";

  EXPECT_EQ(hostile_->Failure(), "");
  ASSERT_GT(warm, 0) << "the link ended during the warm-up";
  ASSERT_GT(end, 0) << "the link ended during the feed";
  EXPECT_LE(end - warm, kSettlingKiB + kQuarantineKiBPerSecond * (seconds - std::min(seconds, warmUp)))
      << "the link's memory grew while it was fed";
  EXPECT_EQ(testbed::HttpGet(kPageUrl), page) << "the link no longer carries a page";
  EXPECT_GT(fetches_.whole, 0) << "no page crossed the link while it was fed";
  // Hostile bytes never split the device's frames, so nothing excuses a fetch
  // that stalled for its whole time-out.
  EXPECT_EQ(fetches_.failed, 0) << "a page fetch stalled while the link was fed";
  EXPECT_EQ(fetches_.changed, 0) << "a page crossed the link changed";

  // The counters the link publishes (every few seconds): each frame too
  // long and each forged packet was dropped for its reason, one for one, so
  // no hostile piece ran into its neighbours; the rest were dropped too.
  const auto& tally = fed.Fed();
  const std::size_t tooLong = tally[static_cast<std::size_t>(soak::Hostile::TooLong)].pieces;
  const std::size_t forged = tally[static_cast<std::size_t>(soak::Hostile::ForgedSource)].pieces;
  auto counted = Record(kEntry);
  for (int waited = 0; waited < 6000; waited += 50) {
    if (counted && counted->counters && counted->counters->framesTooLong == tooLong &&
        counted->counters->foreignSources == forged)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    counted = Record(kEntry);
  }
  ASSERT_TRUE(counted && counted->counters);
  const LinkCounters& c = *counted->counters;
  std::cout << "link counters: " << CountersSummary(c) << "\n";
  EXPECT_EQ(c.framesTooLong, tooLong);
  EXPECT_EQ(c.foreignSources, forged);
  EXPECT_GE(c.framesDamaged, tally[static_cast<std::size_t>(soak::Hostile::BadEscape)].pieces +
                                 tally[static_cast<std::size_t>(soak::Hostile::AbortedFrame)].pieces);
  EXPECT_GE(c.framesNotIPv4, tally[static_cast<std::size_t>(soak::Hostile::BadHeader)].pieces +
                                 tally[static_cast<std::size_t>(soak::Hostile::Truncated)].pieces);

  EXPECT_EQ(RasHangUpA(handle), 0u);
  EXPECT_TRUE(WaitUntilDown(kEntry, 30000)) << "the link did not end after the hang-up";
  EXPECT_EQ(Reports(reports.Path()), "") << "the sanitizers reported on the link";
}

}  // namespace
}  // namespace corvane::dialup::testing
