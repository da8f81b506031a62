// The connection process's one line to the dialler that started it, on the
// ready pipe, once it knows whether the attempt is its own:
//   "ok ATTEMPT"            the line is ours; the record of ATTEMPT is published
//   "busy [SENTENCE]"       another program holds the line (the sentence names
//                           it); nothing published
//   "entry-busy"            another connection process holds this entry
//   "error CODE SENTENCE"   refused before the attempt began (RAS error CODE)
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "win32/types.h"

namespace corvane::dialup {

struct ReadinessWord {
  enum class Kind { Ok, LineBusy, EntryBusy, Refused };
  Kind kind = Kind::Ok;
  std::uint64_t attempt = 0;  // Ok: never 0
  DWORD error = 0;            // Refused: never 0 or PENDING
  std::string problem;        // Refused, LineBusy: one sentence, may be empty

  static ReadinessWord Ok(std::uint64_t attempt) { return {Kind::Ok, attempt, 0, {}}; }
  static ReadinessWord LineBusy(std::string holder = {}) {
    return {Kind::LineBusy, 0, 0, std::move(holder)};
  }
  static ReadinessWord EntryBusy() { return {Kind::EntryBusy, 0, 0, {}}; }
  static ReadinessWord Refused(DWORD error, std::string problem) {
    return {Kind::Refused, 0, error, std::move(problem)};
  }
};

// The longest line, newline included: one pipe write of at most PIPE_BUF
// bytes reaches the reader whole, never interleaved or split.
constexpr std::size_t kMaxReadinessLine = 4096;

// The line with its newline; a sentence with line breaks is put on one line
// and one too long is cut, so the result always parses back.
std::string FormatReadiness(const ReadinessWord& word);

// One line, without its newline. Nothing for a line that is not exactly one
// of the forms above (a missing or malformed number, an attempt of 0, an
// error code of 0 or PENDING, an unknown word, a line too long).
std::optional<ReadinessWord> ParseReadiness(const std::string& line);

// Writes the line to the ready pipe `fd` in one write; 0, or the errno.
int WriteReadiness(int fd, const ReadinessWord& word);

}  // namespace corvane::dialup
