// The capability sets of this process, read and cut down through the raw
// capget/capset calls (no libcap): two 32-bit words per set, as version 3
// of the interface has them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::privilege {

struct CapabilitySets {
  std::uint64_t permitted = 0;
  std::uint64_t effective = 0;
  std::uint64_t inheritable = 0;
};

constexpr std::uint64_t Bit(int capability) { return std::uint64_t{1} << capability; }

// This process's sets; none (and errno) when capget fails.
std::optional<CapabilitySets> CurrentCapabilities();

// Leaves only `capability` (or nothing, for -1) in the permitted and
// effective sets, an empty inheritable set, and no ambient capability, so
// nothing passes to programs started later. "" or what failed.
std::string LimitCapabilitiesTo(int capability);

// A setuid-root start becomes the calling user (and group) again, for good.
// With `keepPermitted` the permitted set survives the change of user, for a
// LimitCapabilitiesTo that follows; without, the kernel clears it. A start
// whose group alone differs gives up the program's group. "" or what failed.
std::string BecomeCallerAgain(bool keepPermitted);

}  // namespace corvane::privilege
