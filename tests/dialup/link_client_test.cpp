// The dial-up client's handles, against a link record this test publishes
// itself (its entry lock held here, as a connection process would hold it).
#include "dialup/link_client.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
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

  // The entry lock passes to a child, which then runs another program: its
  // lock descriptor closes on exec, as the connection process's does, while
  // the process itself lives on.
  void HolderExecs() {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    holder_ = fork();
    ASSERT_GE(holder_, 0);
    if (holder_ == 0) {
      // Runs the other program only once the parent's copy of the lock is
      // closed, so that the exec is what lets the lock go.
      close(go[1]);
      char byte;
      (void)!read(go[0], &byte, 1);
      execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(go[0]);
    close(lock_);
    lock_ = -1;
    close(go[1]);
    for (int i = 0; i < 1000 && ProgramOf(holder_) != "sleep"; ++i) usleep(1000);
    ASSERT_EQ(ProgramOf(holder_), "sleep");
  }

  static std::string ProgramOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
  }

  void ReapHolder() {
    if (holder_ <= 0) return;
    kill(holder_, SIGKILL);
    waitpid(holder_, nullptr, 0);
    holder_ = 0;
  }

  std::string tree_;
  std::string dir_;
  std::string problem_;
  DialRequest request_;
  int lock_ = -1;
  pid_t holder_ = 0;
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
      {"the process replaced by another program",
       [this] { HolderExecs(); },
       RASCS_Disconnected, ERROR_DISCONNECTION},
  };
  // When the change comes: before a query that does not wait, before a
  // query that waits (what it read last is stale by then), or while a
  // query waits.
  struct Timing {
    const char* name;
    int waitMs;
    bool duringWait;
  } timings[] = {{"query at once", 0, false},
                 {"query waiting after the change", 60000, false},
                 {"query waiting during the change", 60000, true}};
  for (const Change& change : changes) {
    for (const Timing& timing : timings) {
      SCOPED_TRACE(std::string(change.name) + ", " + timing.name);
      TearDown();
      SetUp();
      LinkClient client;
      LinkHandle handle = 0;
      ASSERT_EQ(client.Dial(request_, &handle), 0u);
      LinkStatus status;
      // Twice, once without a wait and once waiting out a short wait: the
      // second answer comes from what the first read.
      for (int waitMs : {0, 20}) {
        ASSERT_EQ(client.Status(handle, &status, waitMs), 0u);
        ASSERT_EQ(status.state, RASCS_Connected);
      }
      std::thread changer([&] {
        if (timing.duringWait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        change.make();
      });
      if (!timing.duringWait) changer.join();
      const auto start = std::chrono::steady_clock::now();
      ASSERT_EQ(client.Status(handle, &status, timing.waitMs), 0u);
      if (timing.duringWait) changer.join();
      EXPECT_EQ(status.state, change.state);
      EXPECT_EQ(status.error, change.error);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
      client.HangUp(handle);
      ReapHolder();
    }
  }
}

}  // namespace
}  // namespace corvane::dialup
