// A real window manager (Debian's openbox) on the tests' private X server,
// for the tests of how our windows live among others. Stopped with the
// object.
#pragma once
#include <sys/types.h>

#include <string>

namespace corvane::guitest {

class WindowManager {
 public:
  WindowManager() = default;
  ~WindowManager() { Stop(); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Starts it on `display` and waits until it frames windows; false and
  // `why` otherwise.
  bool Start(const std::string& display, std::string& why);
  void Stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace corvane::guitest
