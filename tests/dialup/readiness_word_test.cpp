/*
 * Checks the one-line readiness message. FormatReadiness writes a ReadinessWord as a
 * newline-terminated line, and ParseReadiness, given that line without its newline, must give back
 * the same kind, attempt, error and problem. For malformed text it must give nothing.
 */
#include "dialup/readiness_word.h"

#include <gtest/gtest.h>

#include "win32/ras.h"

namespace {

using corvane::dialup::FormatReadiness;
using corvane::dialup::kMaxReadinessLine;
using corvane::dialup::ParseReadiness;
using corvane::dialup::ReadinessWord;

// FormatReadiness output must end in a newline, which ParseReadiness does not take.
std::string WithoutNewline(const std::string& line) {
  EXPECT_TRUE(line.ends_with("\n")) << line;
  return line.substr(0, line.size() - 1);
}

TEST(ReadinessWord, EveryWordParsesBackAsWritten) {
  // Covers a full 64-bit attempt, a busy line with and without a sentence, and a refusal with an
  // empty sentence.
  const ReadinessWord words[] = {
      ReadinessWord::Ok(1),
      ReadinessWord::Ok(0xFEDCBA9876543210ull),
      ReadinessWord::LineBusy(),
      ReadinessWord::LineBusy("/dev/ttyUSB0 is in use by minicom (pid 42, user ann; lock file /run/lock/LCK..ttyUSB0)"),
      ReadinessWord::EntryBusy(),
      ReadinessWord::Refused(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "no entry 'Lab' in /etc/corvane/phonebook.ini"),
      ReadinessWord::Refused(ERROR_PORT_NOT_AVAILABLE, ""),
  };
  for (const ReadinessWord& word : words) {
    std::string line = FormatReadiness(word);
    auto back = ParseReadiness(WithoutNewline(line));
    ASSERT_TRUE(back) << line;
    EXPECT_EQ(back->kind, word.kind) << line;
    EXPECT_EQ(back->attempt, word.attempt) << line;
    EXPECT_EQ(back->error, word.error) << line;
    EXPECT_EQ(back->problem, word.problem) << line;
  }
}

TEST(ReadinessWord, ASentenceStaysOneLineThatFitsOnePipeWrite) {
  // The embedded LF and CR would otherwise start a second line. The format turns each into a space
  // and cuts the line so that, newline included, it is exactly kMaxReadinessLine long.
  std::string sentence = "first line\nsecond line\r" + std::string(2 * kMaxReadinessLine, 'x');
  std::string line = FormatReadiness(ReadinessWord::Refused(ERROR_PORT_NOT_AVAILABLE, sentence));
  EXPECT_EQ(line.size(), kMaxReadinessLine);
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "a forged second line";
  auto back = ParseReadiness(WithoutNewline(line));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->problem.starts_with("first line second line xxx")) << back->problem;
}

TEST(ReadinessWord, MalformedLinesAreRefused) {
  // Rejected: missing or extra fields, signs and stray characters in numbers, attempt 0, attempts
  // past 64 bits, error 0, error 600, errors past 32 bits, upper-case or unknown words, and any
  // line longer than kMaxReadinessLine.
  const std::string bad[] = {
      "",
      "ok",
      "ok ",
      "ok 12x",
      "ok -5",
      "ok +5",
      "ok 0",                           // 0 stands for "no attempt ran"
      "ok 18446744073709551616",        // one past the largest attempt
      "ok 1 2",
      "entry-busy ",
      "error",
      "error ",
      "error x sentence",
      "error 0 nothing failed",         // a refusal that would read as success
      "error 600 still pending",
      "error 4294967296 too big",
      "OK 5",                           // words are lower case
      "hello",
      "ok 5" + std::string(kMaxReadinessLine, ' '),
  };
  for (const std::string& line : bad) EXPECT_FALSE(ParseReadiness(line)) << "'" << line << "'";
}

}  // namespace
