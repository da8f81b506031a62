// The network interface a link's packets enter and leave the system by: a
// TUN device (IFF_TUN | IFF_NO_PI) with point-to-point IPv4 addresses.
// Its descriptor reads and writes a virtio-net header (OffloadHeader)
// before each packet unless the configuration says otherwise.
#pragma once
#include <functional>
#include <string>

#include "win32/types.h"

namespace corvane::dialup {

struct InterfaceConfig {
  std::string name;  // empty: the first free "sl%d"
  std::string local;
  std::string remote;
  unsigned mtu = 1006;
  // Without it, plain packets, one per read and write (for comparisons).
  bool offloadHeader = true;
};

class TunInterface {
 public:
  TunInterface() = default;
  ~TunInterface();
  TunInterface(const TunInterface&) = delete;
  TunInterface& operator=(const TunInterface&) = delete;

  // Creates (or attaches to a persistent) interface, gives it the addresses
  // and the MTU and brings it up. 0, or a RAS error with a sentence for the
  // user in `problem` (for missing permission, the sentence names the fix).
  // `vet`, when given, sees the configured name (empty when the kernel is to
  // choose one) before the interface is attached, since attaching already
  // rewrites a persistent TUN's flags; and again, with the name, should a
  // persistent interface of that name have appeared meanwhile. A sentence
  // it returns refuses the interface with that problem.
  using Vet = std::function<std::string(const std::string& name)>;
  DWORD Create(const InterfaceConfig& config, std::string& problem, const Vet& vet = {});

  // Closing the descriptor removes an interface this process created.
  void Close();

  int fd() const { return fd_; }
  // Each packet on fd() comes after an OffloadHeader.
  bool HasOffloadHeader() const { return fd_ >= 0 && offloadHeader_; }
  const std::string& name() const { return name_; }

 private:
  DWORD Configure(const InterfaceConfig& config, std::string& problem);

  int fd_ = -1;
  bool offloadHeader_ = false;
  std::string name_;
};

// Whether an interface of that name exists in this network namespace.
bool InterfaceExists(const std::string& name);

}  // namespace corvane::dialup
