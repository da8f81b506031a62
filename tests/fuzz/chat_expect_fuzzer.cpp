// The dialogue's wait for a text in what the peer prints. Input: the text, a
// line feed, the sizes of the pieces the line delivers (digits, used in
// turn; none: one piece), a line feed, what the peer printed. Properties:
// the text is found iff it occurs in what was printed, at its first
// occurrence, however the line cut it; the quoted tail is what came last;
// and a dialogue over a real pipe takes nothing from the line after the text.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialup/chat_dialogue.h"
#include "dialup/expect_matcher.h"
#include "fuzz_check.h"
#include "win32/ras.h"

namespace {

using corvane::dialup::ExpectMatcher;
using corvane::fuzz::Check;

std::vector<std::size_t> PieceSizes(std::string_view digits) {
  std::vector<std::size_t> sizes;
  for (char c : digits) {
    if (c >= '1' && c <= '9') sizes.push_back(static_cast<std::size_t>(c - '0'));
  }
  return sizes;
}

// Where the text ends in the stream, fed piece by piece, or npos.
std::size_t MatchEnd(const std::string& text, std::string_view said, const std::vector<std::size_t>& sizes,
                     std::string& tail) {
  ExpectMatcher matcher(text);
  std::size_t at = 0;
  for (std::size_t piece = 0; at < said.size(); ++piece) {
    std::size_t size = sizes.empty() ? said.size() : sizes[piece % sizes.size()];
    std::string_view bytes = said.substr(at, size);
    if (auto took = matcher.Feed(bytes)) {
      Check(*took <= bytes.size(), "a match takes no more than it was given");
      Check(matcher.Matched() && matcher.Feed("more") == std::size_t{0}, "a matcher takes nothing after its match");
      return at + *took;
    }
    at += bytes.size();
  }
  tail = matcher.Tail();
  return text.empty() ? 0 : std::string_view::npos;
}

// RunChat on a pipe that holds `said` and then ends; what is left in it after.
DWORD ChatOverPipe(const std::string& text, std::string_view said, std::string& left) {
  int line[2], stop[2];
  if (pipe2(line, O_CLOEXEC) != 0) return ~DWORD{0};
  if (pipe2(stop, O_CLOEXEC) != 0) {
    close(line[0]);
    close(line[1]);
    return ~DWORD{0};
  }
  // The fuzzer's inputs are far below a pipe's capacity.
  Check(write(line[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()), "the pipe takes the input");
  close(line[1]);
  std::string problem;
  DWORD result = corvane::dialup::RunChat(line[0], stop[0], {{text, ""}}, 5, problem);
  char buffer[4096];
  for (ssize_t n; (n = read(line[0], buffer, sizeof buffer)) > 0;) left.append(buffer, static_cast<std::size_t>(n));
  for (int fd : {line[0], stop[0], stop[1]}) close(fd);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view fields[3];
  if (!corvane::fuzz::SplitFields(std::string_view(reinterpret_cast<const char*>(data), size), fields)) return 0;
  const std::string text(fields[0]);
  const std::string_view said = fields[2];

  const std::size_t expected = said.find(text);
  std::string tail;
  const std::size_t end = MatchEnd(text, said, PieceSizes(fields[1]), tail);
  if (expected == std::string_view::npos) {
    Check(end == std::string_view::npos, "no match where the text does not occur");
    const std::size_t quoted = std::min(said.size(), ExpectMatcher::kQuoted);
    Check(tail == said.substr(said.size() - quoted), "the quoted tail is what came last");
  } else {
    Check(end == expected + text.size(), "the match ends where the text first occurs");
  }

  if (text.empty()) return 0;  // a dialogue step without a text waits for nothing
  std::string left;
  const DWORD result = ChatOverPipe(text, said, left);
  if (expected == std::string_view::npos) {
    Check(result == ERROR_PORT_DISCONNECTED && left.empty(), "a line that ends before the text is reported gone");
  } else {
    Check(result == 0, "the dialogue goes on once the text came");
    Check(left == said.substr(expected + text.size()), "nothing after the text is taken from the line");
  }
  return 0;
}
