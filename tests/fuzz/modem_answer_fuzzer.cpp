// Modem answers while dialling. Input: the command sent, a line feed, the
// line the modem answered. Properties: the outcome is one of the documented
// ones, and the documented result words map as documented.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialup/modem.h"
#include "dialup/phonebook.h"
#include "fuzz_check.h"

namespace {

bool Documented(DWORD code) {
  for (DWORD known : {0u, 651u, 652u, 676u, 678u, 679u, 680u}) {
    if (code == known) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view fields[2];
  if (!corvane::fuzz::SplitFields(std::string_view(reinterpret_cast<const char*>(data), size), fields)) return 0;
  const std::string command(fields[0]);
  const std::string line(fields[1]);
  const auto result = corvane::dialup::DialResult(line, command);
  corvane::fuzz::Check(!result || Documented(*result), "only documented outcomes");
  struct Word {
    const char* text;
    DWORD code;
  };
  for (const Word& word : {Word{"BUSY", 676}, Word{"NO ANSWER", 678}, Word{"NO CARRIER", 679},
                           Word{"NO DIALTONE", 680}, Word{"ERROR", 651}}) {
    if (!corvane::dialup::SameEntryName(command, word.text)) {  // else it reads as the command's echo
      corvane::fuzz::Check(corvane::dialup::DialResult(word.text, command) == word.code, "result words map as documented");
    }
  }
  return 0;
}
