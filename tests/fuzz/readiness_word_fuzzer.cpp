// The connection process's readiness line to its dialler. Properties: a line
// that parses is written back as one line that parses into the same word; and
// any refusal, whatever its sentence holds, is written as one line of at most
// the size a pipe delivers whole, which reads back with its error code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "dialup/readiness_word.h"
#include "fuzz_check.h"
#include "win32/ras.h"

namespace {

using corvane::dialup::FormatReadiness;
using corvane::dialup::kMaxReadinessLine;
using corvane::dialup::ParseReadiness;
using corvane::dialup::ReadinessWord;

// One formatted line: the text before its newline, or nothing when the
// newline is missing or not the only one.
std::optional<std::string> Body(const std::string& formatted) {
  corvane::fuzz::Check(formatted.size() <= kMaxReadinessLine, "a readiness line fits one pipe write");
  if (formatted.empty() || formatted.back() != '\n') return std::nullopt;
  std::string body = formatted.substr(0, formatted.size() - 1);
  if (body.find('\n') != std::string::npos) return std::nullopt;
  return body;
}

// Line breaks in a sentence become blanks on the way out.
std::string OnOneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void CheckReadBack(const std::string& line) {
  const auto word = ParseReadiness(line);
  if (!word) return;
  const auto body = Body(FormatReadiness(*word));
  corvane::fuzz::Check(body.has_value(), "a word that was read is written as one line");
  const auto again = ParseReadiness(*body);
  corvane::fuzz::Check(again && again->kind == word->kind && again->attempt == word->attempt &&
                           again->error == word->error && again->problem == OnOneLine(word->problem),
                       "a written word reads back unchanged");
}

void CheckRefusal(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  DWORD error = 0;
  std::memcpy(&error, data, 4);
  if (error == 0 || error == PENDING) return;
  const ReadinessWord word =
      ReadinessWord::Refused(error, std::string(reinterpret_cast<const char*>(data) + 4, size - 4));
  const auto body = Body(FormatReadiness(word));
  corvane::fuzz::Check(body.has_value(), "a refusal is written as one line");
  const auto back = ParseReadiness(*body);
  corvane::fuzz::Check(back && back->kind == ReadinessWord::Kind::Refused && back->error == error,
                       "a refusal reads back with its error code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckReadBack(std::string(reinterpret_cast<const char*>(data), size));
  CheckRefusal(data, size);
  return 0;
}
