#include "dialup/expect_matcher.h"

#include <algorithm>
#include <utility>

namespace corvane::dialup {

ExpectMatcher::ExpectMatcher(std::string text) : text_(std::move(text)), matched_(text_.empty()) {}

std::optional<std::size_t> ExpectMatcher::Feed(std::string_view bytes) {
  if (matched_) return 0;
  const std::size_t keep = std::max(text_.size(), kQuoted);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    heard_ += bytes[i];
    if (heard_.ends_with(text_)) {
      matched_ = true;
      return i + 1;
    }
    // Trimmed now and then rather than at every byte: a peer that talks
    // for the whole time-out costs memory in proportion to the text alone.
    if (heard_.size() > 4 * keep) heard_.erase(0, heard_.size() - keep);
  }
  return std::nullopt;
}

std::string ExpectMatcher::Tail() const {
  return heard_.size() > kQuoted ? heard_.substr(heard_.size() - kQuoted) : heard_;
}

}  // namespace corvane::dialup
