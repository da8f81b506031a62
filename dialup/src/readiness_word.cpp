/*
 * Encodes and decodes the one-line readiness message sent over a pipe. The line is "ok N" for a
 * successful attempt N, "busy" or "error CODE" with an optional sentence, or a bare "entry-busy".
 * FormatReadiness builds the line and WriteReadiness sends it in a single write. ParseReadiness
 * refuses what the formatter would not produce: an over-long line, a zero attempt, or a refusal
 * code that reads as success.
 */
#include "dialup/readiness_word.h"

#include <unistd.h>

#include <cerrno>
#include <limits>

#include "win32/ras.h"

namespace corvane::dialup {
namespace {

constexpr const char* kOk = "ok";
constexpr const char* kLineBusy = "busy";
constexpr const char* kEntryBusy = "entry-busy";
constexpr const char* kRefused = "error";

// Plain decimal digits only: no sign, no blanks, no overflow.
template <typename Number>
std::optional<Number> ParseDecimal(const std::string& text) {
  // Twenty digits hold the largest 64-bit value, so longer text is refused before the loop.
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Then checks the narrower target type: 4294967296 fits in 64 bits but not in a 32-bit DWORD.
  if (value > std::numeric_limits<Number>::max()) return std::nullopt;
  return static_cast<Number>(value);
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// `head`, then the sentence on the same line, cut to fit one pipe write.
std::string WithSentence(const std::string& head, const std::string& problem) {
  std::string sentence = OneLine(problem);
  // With head "busy", the sentence gets kMaxReadinessLine minus 6 bytes.
  std::size_t room = kMaxReadinessLine - head.size() - 2;  // the blank and the newline
  if (sentence.size() > room) sentence.resize(room);
  return head + (sentence.empty() ? "" : " " + sentence) + "\n";
}

}  // namespace

std::string FormatReadiness(const ReadinessWord& word) {
  switch (word.kind) {
    case ReadinessWord::Kind::Ok:
      return std::string(kOk) + " " + std::to_string(word.attempt) + "\n";
    case ReadinessWord::Kind::LineBusy:
      return WithSentence(kLineBusy, word.problem);
    case ReadinessWord::Kind::EntryBusy:
      return std::string(kEntryBusy) + "\n";
    case ReadinessWord::Kind::Refused:
      return WithSentence(std::string(kRefused) + " " + std::to_string(word.error), word.problem);
  }
  return {};
}

std::optional<ReadinessWord> ParseReadiness(const std::string& line) {
  // Lines this long are refused outright, before any word is looked at.
  if (line.size() >= kMaxReadinessLine) return std::nullopt;
  auto blank = line.find(' ');
  std::string word = line.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  bool hasRest = blank != std::string::npos;
  // "busy" takes whatever follows the first blank as its sentence, and the sentence is empty when
  // there is no blank.
  if (word == kLineBusy) return ReadinessWord::LineBusy(rest);
  if (word == kEntryBusy && !hasRest) return ReadinessWord::EntryBusy();
  if (word == kOk && hasRest) {
    auto attempt = ParseDecimal<std::uint64_t>(rest);
    if (!attempt || *attempt == 0) return std::nullopt;  // 0 means "no attempt ran"
    return ReadinessWord::Ok(*attempt);
  }
  if (word == kRefused && hasRest) {
    auto space = rest.find(' ');
    auto code = ParseDecimal<DWORD>(rest.substr(0, space));
    // A refusal must carry a failure: 0 and PENDING would read as success.
    if (!code || *code == 0 || *code == PENDING) return std::nullopt;
    return ReadinessWord::Refused(*code, space == std::string::npos ? std::string() : rest.substr(space + 1));
  }
  return std::nullopt;
}

int WriteReadiness(int fd, const ReadinessWord& word) {
  std::string line = FormatReadiness(word);
  ssize_t written;
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return errno;
  // A pipe write of at most PIPE_BUF bytes is all or nothing.
  return static_cast<std::size_t>(written) == line.size() ? 0 : EIO;
}

}  // namespace corvane::dialup
