#include "dialup/interrupt_hangup.h"

#include <signal.h>

#include <atomic>
#include <mutex>

namespace corvane::dialup {
namespace {

// The handler may run on any thread at any moment, so the attempts it ends
// live in lock-free slots; a dialler has at most a few attempts in flight.
constexpr int kSlots = 16;
std::atomic<pid_t> g_attempts[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];

int IndexOf(int sig) {
  for (int i = 0; i < 3; ++i) {
    if (kSignals[i] == sig) return i;
  }
  return -1;
}

void OnInterrupt(int sig, siginfo_t* info, void* context) {
  for (auto& slot : g_attempts) {
    pid_t pid = slot.exchange(0);
    if (pid > 0) kill(pid, SIGTERM);
  }
  int i = IndexOf(sig);
  if (i < 0) return;
  const struct sigaction& before = g_previous[i];
  if (before.sa_flags & SA_SIGINFO) {
    before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler == SIG_DFL) {
    // Blocked while this handler runs, the signal ends the process as soon
    // as it returns, as it would have without us.
    sigaction(sig, &before, nullptr);
    raise(sig);
  } else if (before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
  }
}

void InstallOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 3; ++i) {
      struct sigaction mine {};
      mine.sa_sigaction = OnInterrupt;
      mine.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&mine.sa_mask);
      sigaction(kSignals[i], &mine, &g_previous[i]);
      // A dialler started with the signal ignored (nohup) keeps ignoring it.
      if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    }
  });
}

}  // namespace

void ArmInterruptHangUp(pid_t connectionPid) {
  if (connectionPid <= 0) return;
  InstallOnce();
  for (auto& slot : g_attempts) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, connectionPid)) return;
  }
}

void DisarmInterruptHangUp(pid_t connectionPid) {
  if (connectionPid <= 0) return;
  for (auto& slot : g_attempts) {
    pid_t same = connectionPid;
    slot.compare_exchange_strong(same, 0);
  }
}

}  // namespace corvane::dialup
