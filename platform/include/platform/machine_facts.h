// What this machine itself says about the requirements readyscan checks, for
// the registry keys that no hive file speaks for: the system, the dial-up link
// helper and the TUN device that carries its links.
#pragma once
#include <filesystem>
#include <string>

namespace corvane::platform {

// Where the facts are read. Tests point both at fixture folders.
struct MachinePlaces {
  std::filesystem::path systemRoot = "/";  // etc/os-release, usr/lib/os-release, dev/net/tun below it
  std::filesystem::path linkHelper;        // the installed connection program (corvane-link)
};

// One requirement: met or not, and when not, one line that says why and what
// fixes it.
struct MachineFact {
  bool met = false;
  std::string whyNot;
};

struct MachineFacts {
  MachineFact supportedSystem;  // a Linux this package is built and tested for
  MachineFact dialUp;           // the link helper is there, this user may run it, and it is privileged
  MachineFact slip;             // /dev/net/tun is the TUN device and the link helper may open it

  static MachineFacts Read(const MachinePlaces& places);
};

// The systems the package supports, by os-release ID and VERSION_ID.
bool IsSupportedSystem(const std::string& id, const std::string& versionId);

}  // namespace corvane::platform
