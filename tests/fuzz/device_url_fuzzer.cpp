// The Device URL dialog's rules. Input: the text typed. Properties: the
// address test equals a reference written from the documented rules; and an
// entry the dialog accepts is stored and opened safely: the profile can hold
// it as a value, and the launcher appends it to a command line as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/command_line_argument.h"
#include "launcher/device_url.h"
#include "fuzz_check.h"
#include "launcher/ip_address.h"
#include "profile/profile_text.h"

namespace {

// Four non-empty runs of digits separated by single dots; each part any
// number of digits, decimal, 0 to 255; first part not 0 or 127; sum below
// 1020; by the first part: 1-126 host = last three parts, 128-191 last two,
// 192-223 last one, none of them all zeros or all 255; 224-239 refused;
// 240-255 accepted.
int ReferenceAddressTest(const std::string& text) {
  std::vector<unsigned> parts;
  std::size_t i = 0;
  while (parts.size() < 5) {
    unsigned value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      value = value > 255 ? 256 : value * 10 + (text[i] - '0');
    }
    if (digits == 0) return 0;
    parts.push_back(value);
    if (i == text.size()) break;
    if (text[i] != '.') return 0;
    ++i;
  }
  if (parts.size() != 4 || i != text.size()) return 0;
  unsigned sum = 0;
  for (unsigned part : parts) {
    if (part > 255) return 0;
    sum += part;
  }
  if (parts[0] == 0 || parts[0] == 127 || sum == 0 || sum >= 1020) return 0;
  if (parts[0] >= 224 && parts[0] <= 239) return 0;
  if (parts[0] >= 240) return 1;
  const std::size_t hostFrom = parts[0] <= 126 ? 1 : parts[0] <= 191 ? 2 : 3;
  bool allZero = true;
  bool allOnes = true;
  for (std::size_t p = hostFrom; p < 4; ++p) {
    allZero = allZero && parts[p] == 0;
    allOnes = allOnes && parts[p] == 255;
  }
  return allZero || allOnes ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed(corvane::fuzz::UpToNul(std::string_view(reinterpret_cast<const char*>(data), size)));
  corvane::fuzz::Check(IsValidIPAddress(typed.c_str()) == ReferenceAddressTest(typed),
              "the address test follows the documented rules");

  const CString url(typed.c_str());
  CString host;
  const bool accepted = IsUrlText(url) && HostOfDeviceUrl(url, host) && IsValidIPAddress(host);
  if (!accepted) return 0;
  corvane::fuzz::Check(corvane::platform::real::ProfileCanHoldValue(typed), "an accepted URL fits on its settings line");
  const CString command("\"/usr/bin/browser\" ");
  corvane::fuzz::Check(std::string(WithArgumentAppended(command, url)) == "\"/usr/bin/browser\" " + typed,
              "an accepted URL is appended as it is");
  return 0;
}
