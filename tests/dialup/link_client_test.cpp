// The dial-up client's handles, against a link record this test publishes
// itself (its entry lock held here, as a connection process would hold it).
#include "dialup/link_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "dialup/link_record.h"
#include "win32/ras.h"

namespace corvane::dialup {
namespace {

class PublishedLink : public ::testing::Test {
 protected:
  void SetUp() override {
    char tree[] = "/tmp/corvane-client-XXXXXX";
    ASSERT_NE(mkdtemp(tree), nullptr);
    tree_ = tree;
    request_.entry = "client test " + std::to_string(getpid());
    request_.phonebook = tree_ + "/phonebook.ini";
    std::ofstream(request_.phonebook) << "[" << request_.entry
                                      << "]\ndevice=/dev/null\nlocal=10.0.0.1\nremote=10.0.0.2\n";
    dir_ = RuntimeDirectory(&problem_);
    ASSERT_FALSE(dir_.empty()) << problem_;
    lock_ = HoldEntryLock(dir_, request_.entry);
    ASSERT_GE(lock_, 0) << "entry lock: " << -lock_;
    LinkRecord record;
    record.entry = request_.entry;
    record.pid = 0;  // no process: a hang-up has nobody to signal
    record.attempt = 7;
    record.state = RASCS_Connected;
    ASSERT_EQ(PublishRecord(dir_, record), 0);
  }

  void TearDown() override {
    if (lock_ >= 0) close(lock_);
    if (!dir_.empty()) {
      RemoveRecord(dir_, request_.entry);
      unlink(LockPath(dir_, request_.entry).c_str());
    }
    std::filesystem::remove_all(tree_);
  }

  std::string tree_;
  std::string dir_;
  std::string problem_;
  DialRequest request_;
  int lock_ = -1;
};

TEST_F(PublishedLink, AHandleIsDeadOnceHungUp) {
  LinkClient client;
  LinkHandle handle = 0;
  ASSERT_EQ(client.Dial(request_, &handle), 0u);
  LinkStatus status;
  ASSERT_EQ(client.Status(handle, &status, 0), 0u);
  EXPECT_EQ(status.state, RASCS_Connected);
  EXPECT_EQ(client.HangUp(handle), 0u);
  EXPECT_EQ(client.Status(handle, &status, 0), ERROR_INVALID_HANDLE);
  EXPECT_EQ(client.HangUp(handle), ERROR_INVALID_HANDLE);
}

// A query waiting for a change on one thread while the handle is hung up on
// another: the query must finish on what it holds (under the address
// sanitizer a freed attachment shows), and the hang-up ends its wait.
TEST_F(PublishedLink, AQueryOutlivesAHangUpOnAnotherThread) {
  LinkClient client;
  for (int round = 0; round < 200; ++round) {
    LinkHandle handle = 0;
    ASSERT_EQ(client.Dial(request_, &handle), 0u);
    LinkStatus first;
    ASSERT_EQ(client.Status(handle, &first, 0), 0u);
    DWORD queried = 0;
    std::thread query([&] {
      LinkStatus unchanged;
      queried = client.Status(handle, &unchanged, 60000);
    });
    EXPECT_EQ(client.HangUp(handle), 0u);
    query.join();
    EXPECT_TRUE(queried == 0 || queried == ERROR_INVALID_HANDLE) << queried;
  }
}

}  // namespace
}  // namespace corvane::dialup
