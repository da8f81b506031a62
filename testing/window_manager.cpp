#include "window_manager.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace corvane::guitest {
namespace {

constexpr std::chrono::seconds kStartLimit{15};
// How long one map of the probe window may wait to be framed.
constexpr std::chrono::milliseconds kProbeAttempt{250};

// Waits for an event of `type` on `window` until `deadline`.
bool AwaitEvent(Display* display, Window window, int type,
                std::chrono::steady_clock::time_point deadline) {
  XEvent event;
  while (!XCheckTypedWindowEvent(display, window, type, &event)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, static_cast<int>(left.count())) > 0) XEventsQueued(display, QueuedAfterReading);
  }
  return true;
}

// The window manager is ready when it frames a window that is mapped. It
// announces itself on the root before it handles map requests, and one that
// arrives in between is dropped: a probe window is mapped again until the
// window manager reparents it.
bool AwaitManaging(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XSelectInput(display, probe, StructureNotifyMask);
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  bool managed = false;
  while (!managed && std::chrono::steady_clock::now() < deadline) {
    XMapWindow(display, probe);
    XFlush(display);
    const auto attempt = std::min(deadline, std::chrono::steady_clock::now() + kProbeAttempt);
    managed = AwaitEvent(display, probe, ReparentNotify, attempt);
    if (!managed) {
      XUnmapWindow(display, probe);
      XSync(display, False);
    }
  }
  XDestroyWindow(display, probe);
  XCloseDisplay(display);
  return managed;
}

}  // namespace

bool WindowManager::Start(const std::string& display, std::string& why) {
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Its chatter is noise in test logs, and it must not hold the test's
    // output pipe open.
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      dup2(null, STDOUT_FILENO);
    }
    setenv("DISPLAY", display.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    why = "fork failed";
    return false;
  }
  if (!AwaitManaging(display)) {
    why = "openbox did not take the screen (is the openbox package installed?)";
    Stop();
    return false;
  }
  return true;
}

void WindowManager::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace corvane::guitest
