// Watching what a peer says for the text a dialogue step waits for.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::dialup {

class ExpectMatcher {
 public:
  // What is kept of the peer's words for quoting when the text never came.
  static constexpr std::size_t kQuoted = 80;

  explicit ExpectMatcher(std::string text);

  // Takes the bytes as the line delivered them. Once the text has come,
  // how many of `bytes` it took, up to and including the text's last byte;
  // nothing while it has not come. An empty text has come before any byte.
  // After a match the matcher takes nothing more.
  std::optional<std::size_t> Feed(std::string_view bytes);

  bool Matched() const { return matched_; }
  // The last kQuoted bytes heard (fewer when the peer said less).
  std::string Tail() const;

 private:
  std::string text_;
  std::string heard_;  // only the tail that can still complete the text or be quoted
  bool matched_;
};

}  // namespace corvane::dialup
