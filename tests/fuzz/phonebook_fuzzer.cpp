// Phonebook text. Input: an entry name, a line feed, the phonebook. Property:
// a look-up either finds an entry of that name with the three required
// values, or says why not with a RAS error code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialup/phonebook.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view fields[2];
  if (!corvane::fuzz::SplitFields(std::string_view(reinterpret_cast<const char*>(data), size), fields)) return 0;
  const std::string name(fields[0]);
  const corvane::dialup::Lookup lookup = corvane::dialup::FindEntryInText(name, std::string(fields[1]));
  if (lookup.entry) {
    corvane::fuzz::Check(corvane::dialup::SameEntryName(lookup.entry->name, name), "the entry found has the name asked for");
    corvane::fuzz::Check(!lookup.entry->device.empty() && !lookup.entry->local.empty() && !lookup.entry->remote.empty(),
                "an entry found has its device and both addresses");
  } else {
    corvane::fuzz::Check(lookup.error != 0, "a failed look-up names a RAS error");
  }
  return 0;
}
