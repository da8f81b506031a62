// The dial-up client's handles, against a link record this test publishes
// itself (its entry lock held here, as a connection process would hold it).
#include "dialup/link_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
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

// A status query answers from what it read last until the record folder
// reports a change: each way a link changes must still reach the next query,
// whether it asks at once or waits for the change.
TEST_F(PublishedLink, EveryChangeReachesTheNextQuery) {
  struct Change {
    const char* name;
    std::function<void()> make;
    DWORD state, error;
  } changes[] = {
      {"a new state published",
       [this] {
         LinkRecord record = *ReadRecord(dir_, request_.entry);
         record.state = RASCS_Disconnected;
         record.error = ERROR_PORT_DISCONNECTED;
         ASSERT_EQ(PublishRecord(dir_, record), 0);
       },
       RASCS_Disconnected, ERROR_PORT_DISCONNECTED},
      {"the process ended without a last word",
       [this] {
         close(lock_);
         lock_ = -1;
       },
       RASCS_Disconnected, ERROR_DISCONNECTION},
      {"the record removed", [this] { RemoveRecord(dir_, request_.entry); },
       RASCS_Disconnected, ERROR_DISCONNECTION},
  };
  for (const Change& change : changes) {
    for (int waitMs : {0, 60000}) {
      SCOPED_TRACE(std::string(change.name) + (waitMs ? ", query waiting" : ", query at once"));
      TearDown();
      SetUp();
      LinkClient client;
      LinkHandle handle = 0;
      ASSERT_EQ(client.Dial(request_, &handle), 0u);
      LinkStatus status;
      // Twice: the second answer comes from what the first read.
      for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(client.Status(handle, &status, 0), 0u);
        ASSERT_EQ(status.state, RASCS_Connected);
      }
      std::thread changer([&] {
        if (waitMs) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        change.make();
      });
      if (!waitMs) changer.join();
      const auto start = std::chrono::steady_clock::now();
      ASSERT_EQ(client.Status(handle, &status, waitMs), 0u);
      if (waitMs) changer.join();
      EXPECT_EQ(status.state, change.state);
      EXPECT_EQ(status.error, change.error);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
      client.HangUp(handle);
    }
  }
}

}  // namespace
}  // namespace corvane::dialup
