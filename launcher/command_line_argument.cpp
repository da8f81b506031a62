#include "command_line_argument.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace {

bool NeedsQuotes(std::string_view text) { return text.find_first_of(" \t\"") != std::string_view::npos; }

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

// The text as the inside of a quoted part: every '"' escaped, and the
// backslashes before it (or before a closing quote that follows) doubled.
std::string EscapedForQuotes(std::string_view text, bool closingQuoteFollows) {
  std::string escaped;
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    escaped.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    escaped.push_back(c);
    backslashes = 0;
  }
  escaped.append(closingQuoteFollows ? 2 * backslashes : backslashes, '\\');
  return escaped;
}

}  // namespace

CString WithArgumentAppended(const CString& commandLine, const CString& argument) {
  const std::string_view line(commandLine);
  const std::string_view text(argument);
  std::string appended(text);
  if (EndsInsideQuotes(line)) {
    appended = EscapedForQuotes(text, false);
  } else if (NeedsQuotes(text)) {
    appended = "\"" + EscapedForQuotes(text, true) + "\"";
  }
  CString result = commandLine;
  result += appended.c_str();
  return result;
}
