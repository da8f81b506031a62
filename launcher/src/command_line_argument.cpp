#include "launcher/command_line_argument.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the line ends inside a quoted part, read as the splitter reads it:
// 2n+1 backslashes before '"' make it literal, 2n leave it a quote, and '""'
// inside quotes is a literal '"' that ends the quoted part.
bool EndsInsideQuotes(std::string_view line) {
  bool quoted = false;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '\\') {
      const std::size_t run = line.find_first_not_of('\\', i);
      const std::size_t count = (run == std::string_view::npos ? line.size() : run) - i;
      i += count;
      if (count % 2 == 1 && i < line.size() && line[i] == '"') ++i;
    } else if (line[i] == '"') {
      const bool doubled = quoted && i + 1 < line.size() && line[i + 1] == '"';
      quoted = doubled ? false : !quoted;
      i += doubled ? 2 : 1;
    } else {
      ++i;
    }
  }
  return quoted;
}

// The text spelled so that the splitter gives it back unchanged: each '"' as
// a literal quote (with the backslashes before it doubled, plus one), and,
// outside quotes, each run of blanks inside a quoted part of its own.
std::string Escaped(std::string_view text, bool insideQuotes) {
  std::string out;
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      out.append(2 * backslashes + 1, '\\').push_back('"');
      backslashes = 0;
    } else if (IsBlank(c) && !insideQuotes) {
      std::size_t end = i;
      while (end < text.size() && IsBlank(text[end])) ++end;
      out.append(2 * backslashes, '\\').append("\"").append(text.substr(i, end - i)).append("\"");
      backslashes = 0;
      i = end - 1;
    } else {
      out.append(backslashes, '\\').push_back(c);
      backslashes = 0;
    }
  }
  return out.append(backslashes, '\\');
}

// Backslashes that end the line were literal; where the appended text puts a
// quote right behind them, they are doubled to stay literal.
std::size_t BackslashesToDouble(std::string_view line, std::string_view appended) {
  const std::size_t run = appended.find_first_not_of('\\');
  if (run == std::string_view::npos || appended[run] != '"') return 0;
  const std::size_t kept = line.find_last_not_of('\\');
  return line.size() - (kept == std::string_view::npos ? 0 : kept + 1);
}

}  // namespace

CString WithArgumentAppended(const CString& commandLine, const CString& argument) {
  const std::string_view line(commandLine);
  std::string appended = Escaped(std::string_view(argument), EndsInsideQuotes(line));
  appended.insert(0, BackslashesToDouble(line, appended), '\\');
  CString result = commandLine;
  result += appended.c_str();
  return result;
}
