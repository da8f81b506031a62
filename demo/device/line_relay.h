// Bytes between a device's serial port and its packet pump, moved by a
// thread of their own, so the line can be given the manners of a real one (a
// greeting, a wrong speed) without the pump knowing: the pump gets pumpFd()
// as its line, and each chunk passes through a shaping step on its way.
#pragma once
#include <functional>
#include <string>
#include <thread>

namespace corvane::demo {

class LineRelay {
 public:
  // Changes a chunk on its way (in place; it may become empty); false ends
  // the relay, which the pump reads as a hang-up.
  using Shape = std::function<bool(std::string& chunk)>;

  // `lineFd` is the device's end of the line. The shapes run on the relay's
  // thread until the relay is destroyed.
  LineRelay(int lineFd, Shape fromLine, Shape toLine);
  ~LineRelay();
  LineRelay(const LineRelay&) = delete;
  LineRelay& operator=(const LineRelay&) = delete;

  // The line as the pump should see it (non-blocking); -1 when it could not
  // be made. It reads as hung up once the real line is.
  int pumpFd() const { return pumpSide_; }

 private:
  void Run();
  // Moves what `from` has to `to` through `shape`; false when `from` ended,
  // `to` failed or the shape said so.
  bool Move(int from, int to, const Shape& shape);

  int line_;
  Shape fromLine_;
  Shape toLine_;
  int pumpSide_ = -1;
  int relaySide_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace corvane::demo
