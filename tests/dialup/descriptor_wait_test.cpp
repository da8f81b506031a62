#include "dialup/descriptor_wait.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <vector>

#include "dialup/monotonic_clock.h"

namespace {

using corvane::dialup::EpollUntil;
using corvane::dialup::kNoDeadline;
using corvane::dialup::MonotonicNs;
using corvane::dialup::PollUntil;
using corvane::dialup::RepeatedWait;

constexpr std::int64_t kMs = 1000000;

// Interrupts the waiting thread every 10 ms with a handler installed without
// SA_RESTART, so each interruption makes poll() fail with EINTR.
class SignalStorm {
 public:
  SignalStorm() {
    struct sigaction on {};
    on.sa_handler = [](int) {};
    sigaction(SIGALRM, &on, &saved_);
    itimerval every{{0, 10000}, {0, 10000}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~SignalStorm() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &saved_, nullptr);
  }

 private:
  struct sigaction saved_ {};
};

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int end : {0, 1}) Close(end);
  }
  void Close(int end) {
    if (fds[end] >= 0) close(fds[end]);
    fds[end] = -1;
  }
};

// Signals neither end the wait early nor stretch it: it ends at its
// deadline, with or without descriptors to watch.
// An epoll instance holding one pipe's read end, closed with it.
struct EpollOf {
  int fd = epoll_create1(EPOLL_CLOEXEC);
  explicit EpollOf(int watched) {
    epoll_event interest{};
    interest.events = EPOLLIN;
    interest.data.fd = watched;
    EXPECT_EQ(epoll_ctl(fd, EPOLL_CTL_ADD, watched, &interest), 0);
  }
  ~EpollOf() { close(fd); }
};

TEST(PollUntil, InterruptionsKeepTheDeadline) {
  SignalStorm storm;
  Pipe quiet;
  EpollOf registered(quiet.fds[0]);
  const struct {
    const char* name;
    std::function<int(std::int64_t)> wait;
  } ways[] = {
      {"one descriptor",
       [&](std::int64_t deadline) {
         pollfd p{quiet.fds[0], POLLIN, 0};
         return PollUntil({&p, 1}, deadline);
       }},
      {"no descriptor", [](std::int64_t deadline) { return PollUntil({}, deadline); }},
      {"one descriptor in an epoll instance",
       [&](std::int64_t deadline) {
         epoll_event ready[1];
         return EpollUntil(registered.fd, ready, deadline);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const std::int64_t start = MonotonicNs();
    const int ready = way.wait(start + 150 * kMs);
    const std::int64_t took = MonotonicNs() - start;
    EXPECT_EQ(ready, 0);
    EXPECT_GE(took, 150 * kMs);
    EXPECT_LT(took, 400 * kMs);
  }
}

TEST(EpollUntil, AnswersTheReadyDescriptorAndAFailure) {
  Pipe quiet, line;
  EpollOf registered(quiet.fds[0]);
  epoll_event interest{};
  interest.events = EPOLLIN;
  interest.data.fd = line.fds[0];
  ASSERT_EQ(epoll_ctl(registered.fd, EPOLL_CTL_ADD, line.fds[0], &interest), 0);
  ASSERT_EQ(write(line.fds[1], "x", 1), 1);
  epoll_event ready[2];
  // A deadline already past still looks once.
  ASSERT_EQ(EpollUntil(registered.fd, ready, MonotonicNs() - kMs), 1);
  EXPECT_EQ(ready[0].data.fd, line.fds[0]);
  EXPECT_EQ(EpollUntil(quiet.fds[0], ready, kNoDeadline), -1);  // not an epoll instance
  EXPECT_EQ(errno, EINVAL);
}

TEST(PollUntil, AnswersAReadyDescriptorAndAFailure) {
  Pipe line;
  ASSERT_EQ(write(line.fds[1], "x", 1), 1);
  pollfd fds[2] = {{line.fds[1], 0, 0}, {line.fds[0], POLLIN, 0}};
  EXPECT_EQ(PollUntil(fds, kNoDeadline), 1);
  EXPECT_TRUE(fds[1].revents & POLLIN);
  // A deadline already past still looks once.
  fds[1].revents = 0;
  EXPECT_EQ(PollUntil(fds, MonotonicNs() - kMs), 1);
  // More descriptors than the process may have: poll() fails, and so does
  // the wait instead of trying again.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit one = saved;
  one.rlim_cur = 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &one), 0);
  const int failed = PollUntil(fds, kNoDeadline);
  const int error = errno;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(failed, -1);
  EXPECT_EQ(error, EINVAL);
}

// A loop's waits as the packet pump makes them: interests that come and go
// on the same descriptors, and a descriptor epoll refuses. Each answer must
// be poll()'s own.
TEST(RepeatedWait, AnswersAsPollDoesWhileInterestsChange) {
  Pipe a, b;
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(write(a.fds[1], "x", 1), 1);
  struct Step {
    const char* name;
    std::vector<pollfd> fds;
    std::function<void()> before;
  };
  const std::vector<Step> steps = {
      {"one readable of two", {{a.fds[0], POLLIN, 0}, {b.fds[0], POLLIN, 0}}, {}},
      {"interest taken away", {{a.fds[0], 0, 0}, {b.fds[0], POLLIN, 0}}, {}},
      {"and given back, with a writer's room", {{a.fds[0], POLLIN, 0}, {b.fds[1], POLLOUT, 0}}, {}},
      {"the writer gone", {{a.fds[0], POLLIN, 0}, {b.fds[0], POLLIN, 0}}, [&] { b.Close(1); }},
      {"a regular file", {{a.fds[0], POLLIN, 0}, {fileno(file), POLLIN, 0}}, {}},
      {"after it, pipes again", {{a.fds[0], POLLIN, 0}, {b.fds[0], POLLIN, 0}}, {}},
  };
  RepeatedWait repeated;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.before) step.before();
    std::vector<pollfd> expected = step.fds, got = step.fds;
    const int polled = PollUntil(expected, MonotonicNs());
    EXPECT_EQ(repeated.Wait(got, MonotonicNs()), polled);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].revents, expected[i].revents) << "descriptor " << i;
  }
  fclose(file);
}

}  // namespace
