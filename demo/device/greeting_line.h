// A device that talks before it speaks SLIP, as many real ones do: when the
// first bytes arrive from the line it prints a greeting, and its first
// packet follows the greeting with no END in front of it, so the two reach
// the other end as one frame.
//
// It sits between the line and the device's packet pump (a LineRelay),
// adding the greeting and holding back the first END.
#pragma once
#include <string>

#include "line_relay.h"

namespace corvane::demo {

// About 570 bytes of banner, as a SLIP host prints when its line opens.
extern const char* const kGreeting;

class GreetingLine {
 public:
  GreetingLine(int lineFd, std::string greeting);

  // The line as the pump should see it; see LineRelay.
  int pumpFd() const { return relay_.pumpFd(); }

 private:
  bool FromLine(std::string& chunk);
  bool ToLine(std::string& chunk);

  int line_;
  std::string greeting_;
  bool greeted_ = false;
  bool firstPacketSent_ = false;
  LineRelay relay_;  // last: its thread ends before the state above goes
};

}  // namespace corvane::demo
