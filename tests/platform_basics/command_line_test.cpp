/*
 * Checks SplitCommandLine against a table of lines and their expected arguments, one parameterised
 * case per entry. The table covers blank lines, runs of spaces and tabs, double quotes (doubled,
 * empty and unterminated), and backslashes before and away from quotes. Single quotes, and
 * characters that are special to a shell, are kept as they stand.
 */
#include "process/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> arguments;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, GivesTheArgumentsTheRuntimeWouldSee) {
  EXPECT_EQ(corvane::platform::real::SplitCommandLine(GetParam().line), GetParam().arguments)
      << "line: " << GetParam().line;
}

// Backslashes stay literal unless a quote follows them: three before a quote give one backslash
// and a literal quote, while two give one backslash and the quote then opens a quoted part.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineSplit,
    ::testing::Values(
        SplitCase{"", {}}, SplitCase{" \t ", {}},
        SplitCase{"prog", {"prog"}},
        SplitCase{"  prog \t a   b  ", {"prog", "a", "b"}},
        SplitCase{R"("a b c" d e)", {"a b c", "d", "e"}},
        SplitCase{R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        SplitCase{R"(a"b"" c d)", {R"(ab")", "c", "d"}},
        SplitCase{R"("ab\"c" "\\" d)", {R"(ab"c)", R"(\)", "d"}},
        SplitCase{R"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
        SplitCase{R"(a\\"b c" d e)", {R"(a\b c)", "d", "e"}},
        SplitCase{R"(x "" y)", {"x", "", "y"}},
        SplitCase{R"(x "unterminated  quote)", {"x", "unterminated  quote"}},
        SplitCase{R"(.\install\disk1\Setup.exe)", {R"(.\install\disk1\Setup.exe)"}},
        SplitCase{R"("C:\Program Files\Web\web.exe" -nohome http://10.0.0.2/a?b=1&c=$x;y)",
                  {R"(C:\Program Files\Web\web.exe)", "-nohome", "http://10.0.0.2/a?b=1&c=$x;y"}},
        SplitCase{"lynx 'http://x/`id`'", {"lynx", "'http://x/`id`'"}}));

}  // namespace
