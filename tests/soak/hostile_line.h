// The serial line between the link and the device, with a hostile device's
// bytes mixed in: a thread relays both directions between the two pty
// masters' far ends and, while feeding is on, puts a piece of HostileBytes
// between the device's frames, never inside one, so the device's own
// traffic still arrives whole.
#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "hostile_bytes.h"

namespace corvane::soak {

class HostileLine {
 public:
  // `linkSide`: the descriptor the link's line is read and written through;
  // `deviceSide`: the device's. Both are made non-blocking.
  HostileLine(int linkSide, int deviceSide, HostileBytes bytes);
  ~HostileLine();
  HostileLine(const HostileLine&) = delete;
  HostileLine& operator=(const HostileLine&) = delete;

  void Feed(bool on) { feeding_ = on; }
  // What was fed so far, and the device's frames relayed to the link.
  HostileBytes Fed();
  std::size_t DeviceFrames() const { return deviceFrames_; }
  // Why the relay stopped early ("" while it runs or when it was stopped).
  std::string Failure();

 private:
  void Run();
  bool Pump();
  void TakeFromDevice(const char* data, std::size_t size);

  int linkSide_;
  int deviceSide_;
  int stop_[2] = {-1, -1};
  std::mutex mutex_;  // guards bytes_ and failure_
  HostileBytes bytes_;
  std::string failure_;
  std::atomic<bool> feeding_{false};
  std::atomic<std::size_t> deviceFrames_{0};
  std::string toLink_;
  std::string toDevice_;
  std::string deviceFrame_;  // the device's frame being collected, without ENDs
  std::thread thread_;
};

}  // namespace corvane::soak
