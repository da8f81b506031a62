#include "dialup/link_record.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "win32/ras.h"

namespace {

TEST(LinkRecord, RoundTripsAndKeepsFieldsOnOneLine) {
  corvane::dialup::LinkRecord r;
  r.entry = "Lab\nstate=8192";  // a line break must not forge a field
  r.pid = 4242;
  r.attempt = 0xFEDCBA9876543210ull;
  r.state = RASCS_ConnectDevice;
  r.error = PENDING;
  r.deviceType = "modem";
  r.device = "/dev/pts/7";
  r.interface = "sl0";
  r.local = "10.0.0.1";
  r.remote = "10.0.0.2";
  r.changedNs = 123456789012345;
  auto back = corvane::dialup::ParseRecord(corvane::dialup::SerializeRecord(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->entry, "Lab state=8192");
  EXPECT_EQ(back->state, RASCS_ConnectDevice);
  EXPECT_EQ(back->attempt, r.attempt);
  EXPECT_EQ(back->pid, 4242);
  EXPECT_EQ(back->error, PENDING);
  EXPECT_EQ(back->device, "/dev/pts/7");
  EXPECT_EQ(back->changedNs, r.changedNs);
  EXPECT_FALSE(corvane::dialup::ParseRecord("entry=x\n"));  // no state: not a record
}

// Root reads the records of every user's folder: what a user puts under a
// record's name that is not a record file is no record, and never blocks.
TEST(LinkRecord, OnlyARegularFileIsARecord) {
  char folder[] = "/tmp/corvane-record-kinds-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  corvane::dialup::LinkRecord r;
  r.entry = "Lab";
  r.state = RASCS_Connected;
  ASSERT_EQ(corvane::dialup::PublishRecord(dir, r), 0);
  ASSERT_TRUE(corvane::dialup::ReadRecord(dir, "Lab"));
  const std::string elsewhere = dir + "/elsewhere";
  ASSERT_EQ(rename(corvane::dialup::StatePath(dir, "Lab").c_str(), elsewhere.c_str()), 0);
  const std::string path = corvane::dialup::StatePath(dir, "Lab");
  const struct {
    const char* name;
    int (*make)(const std::string& path, const std::string& target);
  } kinds[] = {
      {"a link to a record", [](const std::string& p, const std::string& t) { return symlink(t.c_str(), p.c_str()); }},
      {"a pipe", [](const std::string& p, const std::string&) { return mkfifo(p.c_str(), 0600); }},
      {"a folder", [](const std::string& p, const std::string&) { return mkdir(p.c_str(), 0700); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    ASSERT_EQ(kind.make(path, elsewhere), 0) << std::strerror(errno);
    EXPECT_FALSE(corvane::dialup::ReadRecord(dir, "Lab"));
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(dir);
}

TEST(LinkRecord, AnAttemptIsOverWhenDisconnectedOrFailed) {
  auto at = [](DWORD state, DWORD error) {
    corvane::dialup::LinkRecord r;
    r.state = state;
    r.error = error;
    return corvane::dialup::IsFinished(r);
  };
  EXPECT_FALSE(at(RASCS_ConnectDevice, 0));
  EXPECT_FALSE(at(RASCS_ConnectDevice, PENDING));
  EXPECT_FALSE(at(RASCS_Connected, 0));
  EXPECT_TRUE(at(RASCS_ConnectDevice, ERROR_LINE_BUSY));
  EXPECT_TRUE(at(RASCS_Disconnected, ERROR_PORT_DISCONNECTED));
}

// The entry lock says "a connection process lives"; a status query only
// looks at it, so however often others look, a starting process gets it
// at the first try, and a second one never does.
TEST(EntryLock, LookingNeverMakesTheEntryLookTaken) {
  char folder[] = "/tmp/corvane-entry-lock-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  std::atomic<bool> done{false};
  std::thread looker([&] {
    while (!done) corvane::dialup::ConnectionProcessAlive(dir, "Lab");
  });
  for (int round = 0; round < 2000; ++round) {
    int fd = corvane::dialup::HoldEntryLock(dir, "Lab");
    ASSERT_GE(fd, 0) << "round " << round << ": " << std::strerror(-fd);
    EXPECT_TRUE(corvane::dialup::ConnectionProcessAlive(dir, "lab"));
    EXPECT_EQ(corvane::dialup::HoldEntryLock(dir, "LAB"), -EAGAIN);
    close(fd);
    EXPECT_FALSE(corvane::dialup::ConnectionProcessAlive(dir, "Lab"));
  }
  done = true;
  looker.join();
  std::filesystem::remove_all(dir);
}

}  // namespace
