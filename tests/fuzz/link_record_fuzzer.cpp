// Link records, the state files a connection process publishes. Property:
// what is written is read back: a record that parses, written out, parses
// into a record that is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialup/link_record.h"
#include "fuzz_check.h"

namespace {

bool Same(const corvane::dialup::LinkRecord& a, const corvane::dialup::LinkRecord& b) {
  return a.entry == b.entry && a.pid == b.pid && a.attempt == b.attempt && a.state == b.state &&
         a.error == b.error && a.deviceType == b.deviceType && a.device == b.device &&
         a.interface == b.interface && a.local == b.local && a.remote == b.remote &&
         a.changedNs == b.changedNs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto record = corvane::dialup::ParseRecord(std::string(reinterpret_cast<const char*>(data), size));
  if (!record) return 0;
  const auto written = corvane::dialup::ParseRecord(corvane::dialup::SerializeRecord(*record));
  corvane::fuzz::Check(written.has_value(), "a record that was read can be written and read");
  const auto again = corvane::dialup::ParseRecord(corvane::dialup::SerializeRecord(*written));
  corvane::fuzz::Check(again && Same(*written, *again), "a written record is read back unchanged");
  return 0;
}
