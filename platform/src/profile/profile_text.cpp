/*
 * Reads and edits INI-style text by splitting it into lines that keep their byte offsets. Lookups
 * work on line indexes, and edits splice the original text around those offsets. Section and key
 * lookups both match names without regard to case and stop at the first hit, so reading and
 * writing always pick the same line. Each edit returns a new string and leaves every byte outside
 * the touched span as it was.
 */
#include "profile/profile_text.h"

#include "platform/no_case.h"

namespace corvane::platform::real {
namespace {

// One line of the file: where it starts, its content without the line
// ending, and where the next line starts.
struct Line {
  std::size_t begin;
  std::string_view content;
  std::size_t end;
};

// end includes the '\n', while content drops it and one trailing '\r'. For example, "a\r\nb" gives
// {0,"a",3} and {3,"b",4}. Empty text gives no lines, and a final '\n' adds no empty last line.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t newline = text.find('\n', begin);
    std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view content = text.substr(begin, (newline == std::string_view::npos ? end : newline) - begin);
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    lines.push_back({begin, content, end});
    begin = end;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The name of a section header line, or nothing for any other line. Text
// after ']' is ignored; a header without ']' runs to the end of the line.
std::optional<std::string_view> SectionHeader(std::string_view content) {
  std::string_view s = Trim(content);
  if (s.empty() || s.front() != '[') return std::nullopt;
  s.remove_prefix(1);
  // Without ']', find returns npos and substr clamps it to the rest of the line, so "[ Net ] x"
  // and "[ Net" both give "Net".
  return Trim(s.substr(0, s.find(']')));
}

bool IsComment(std::string_view content) {
  std::string_view s = Trim(content);
  return !s.empty() && s.front() == ';';
}

struct KeyLine {
  std::string_view key;
  std::string_view rawValue;
};

// A key line is any non-comment line inside a section with '=' in it.
std::optional<KeyLine> ParseKeyLine(std::string_view content) {
  // Comments are rejected first, so a line such as "; a=b" is never read as a key.
  if (IsComment(content)) return std::nullopt;
  std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Only the key is trimmed here; the raw value is left for CleanValue to strip.
  return KeyLine{Trim(content.substr(0, equals)), content.substr(equals + 1)};
}

std::string CleanValue(std::string_view raw) {
  std::string_view v = Trim(raw);
  // A pair is stripped only when the first and last characters are the same quote character. A
  // single quote character on its own, or mismatched ends, stays as it is.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

// The lines of the first section called `section`: [header, firstLineAfter).
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionHeader(lines[i].content);
    if (!name || !EqualNoCase(*name, section)) continue;
    // The span stops at the next header line or at the end of the file, so a later section with
    // the same name is never part of it.
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionHeader(lines[end].content)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionSpan span,
                                   std::string_view key) {
  // The search starts just after the header and returns the first match, so later duplicates of a
  // key are invisible to both readers and writers.
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    auto parsed = ParseKeyLine(lines[i].content);
    if (parsed && EqualNoCase(parsed->key, key)) return i;
  }
  return std::nullopt;
}

std::string_view LineEndingOf(std::string_view text) {
  std::size_t newline = text.find('\n');
  // Text with no '\n' at all, including empty text, gets CRLF for the lines added to it.
  if (newline == std::string_view::npos) return "\r\n";
  return newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// Ends the file's last line before something is added behind it. A last
// line that stops at a bare CR already reads as ended there, so it only gets
// the LF that makes it a whole line; its own bytes stay as they were.
void EndLastLine(std::string& text, std::string_view eol) {
  // Appending straight after an unended last line would merge it into the new line. Empty text has
  // no line to end.
  if (text.empty() || text.back() == '\n') return;
  text.append(text.back() == '\r' ? "\n" : eol);
}

std::string Erase(std::string_view text, std::size_t begin, std::size_t end) {
  std::string result(text.substr(0, begin));
  result.append(text.substr(end));
  return result;
}

}  // namespace

bool ProfileCanHoldSection(std::string_view section) {
  // A ']' would end the header early and a line break would split it. Blanks at either end would
  // be trimmed away on reading.
  return section.find_first_of("\r\n]") == std::string_view::npos && Trim(section) == section;
}

bool ProfileCanHoldKey(std::string_view key) {
  if (key.find_first_of("\r\n=") != std::string_view::npos || Trim(key) != key) return false;
  // A key starting with '[' would read back as a header, and one starting with ';' as a comment.
  return key.empty() || (key.front() != '[' && key.front() != ';');
}

bool ProfileCanHoldValue(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
  const std::vector<Line> lines = SplitLines(text);
  auto span = FindSection(lines, section);
  if (!span) return std::nullopt;
  auto index = FindKey(lines, *span, key);
  if (!index) return std::nullopt;
  return CleanValue(ParseKeyLine(lines[*index].content)->rawValue);
}

std::vector<std::string> ProfileSectionNames(std::string_view text) {
  std::vector<std::string> names;
  for (const Line& line : SplitLines(text)) {
    auto name = SectionHeader(line.content);
    if (!name) continue;
    bool seen = false;
    // Names are compared without case, so "Net" and "NET" give one entry, spelled as it first
    // appears.
    for (const std::string& n : names) seen = seen || EqualNoCase(n, *name);
    if (!seen) names.emplace_back(*name);
  }
  return names;
}

std::optional<std::vector<std::string>> ProfileKeyNames(std::string_view text,
                                                        std::string_view section) {
  const std::vector<Line> lines = SplitLines(text);
  auto span = FindSection(lines, section);
  if (!span) return std::nullopt;
  std::vector<std::string> names;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    auto parsed = ParseKeyLine(lines[i].content);
    if (!parsed) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || EqualNoCase(n, parsed->key);
    if (!seen) names.emplace_back(parsed->key);
  }
  return names;
}

std::string WithProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  const std::vector<Line> lines = SplitLines(text);
  const std::string_view eol = LineEndingOf(text);
  auto span = FindSection(lines, section);

  // A missing section is appended at the end of the file, with this key as its only line.
  if (!span) {
    std::string result(text);
    EndLastLine(result, eol);
    result.append("[").append(section).append("]").append(eol);
    result.append(key).append("=").append(value).append(eol);
    return result;
  }

  if (auto index = FindKey(lines, *span, key)) {
    const Line& line = lines[*index];
    // The text before the line and the key's own spelling are kept. Leading blanks, spacing around
    // '=' and the old value, quotes included, are replaced.
    std::string_view spelling = ParseKeyLine(line.content)->key;
    std::string result(text.substr(0, line.begin));
    result.append(spelling).append("=").append(value);
    // Keep the line's own ending (or its absence at the end of the file).
    result.append(text.substr(line.begin + line.content.size()));
    return result;
  }

  // The insertion point backs up over trailing blank lines, so the new key follows the section's
  // last non-blank line. For example, with the header at 0, "a=1" at 1 and "" at 2, last becomes
  // 1. If the section holds only blanks, the key goes right after the header.
  std::size_t last = span->end - 1;
  while (last > span->header && Trim(lines[last].content).empty()) --last;
  const std::size_t insertAt = lines[last].end;
  std::string result(text.substr(0, insertAt));
  // The line ending at insertAt can be the file's unended last line.
  EndLastLine(result, eol);
  result.append(key).append("=").append(value).append(eol);
  result.append(text.substr(insertAt));
  return result;
}

std::string WithoutProfileKey(std::string_view text, std::string_view section,
                              std::string_view key) {
  const std::vector<Line> lines = SplitLines(text);
  auto span = FindSection(lines, section);
  if (!span) return std::string(text);
  auto index = FindKey(lines, *span, key);
  if (!index) return std::string(text);
  // The whole line is removed, including its ending, so no empty line is left behind.
  return Erase(text, lines[*index].begin, lines[*index].end);
}

std::string WithoutProfileSection(std::string_view text, std::string_view section) {
  const std::vector<Line> lines = SplitLines(text);
  auto span = FindSection(lines, section);
  if (!span) return std::string(text);
  // The cut runs to where the next header line begins, or to the end of the text for the last
  // section.
  const std::size_t end = span->end < lines.size() ? lines[span->end].begin : text.size();
  return Erase(text, lines[span->header].begin, end);
}

}  // namespace corvane::platform::real
