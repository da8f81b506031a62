// A device that talks before it speaks SLIP, as many real ones do: when the
// first bytes arrive from the line it prints a greeting, and its first
// packet follows the greeting with no END in front of it, so the two reach
// the other end as one frame.
//
// It sits between the line and the device's packet pump: the pump gets
// pumpFd() as its line, and a thread of its own moves bytes between that
// and the real line, adding the greeting and holding back the first END.
#pragma once
#include <atomic>
#include <string>
#include <thread>

namespace corvane::demo {

// About 570 bytes of banner, as a SLIP host prints when its line opens.
extern const char* const kGreeting;

class GreetingLine {
 public:
  GreetingLine(int lineFd, std::string greeting);
  ~GreetingLine();
  GreetingLine(const GreetingLine&) = delete;
  GreetingLine& operator=(const GreetingLine&) = delete;

  // The line as the pump should see it (non-blocking); -1 when it could not
  // be made. It reads as hung up once the real line is.
  int pumpFd() const { return pumpSide_; }

 private:
  void Relay();

  int line_;
  std::string greeting_;
  int pumpSide_ = -1;
  int relaySide_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace corvane::demo
