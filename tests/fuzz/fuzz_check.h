// What the fuzz targets share: a property that does not hold stops the run
// with the reason, and libFuzzer keeps the input.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace corvane::fuzz {

inline void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// The input cut into the text before its first NUL byte (C strings end there)
// and the pieces separated by its first `count` line feeds; false when it has
// fewer.
template <std::size_t N>
bool SplitFields(std::string_view input, std::string_view (&fields)[N]) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const auto newline = input.find('\n');
    if (newline == std::string_view::npos) return false;
    fields[i] = input.substr(0, newline);
    input.remove_prefix(newline + 1);
  }
  fields[N - 1] = input;
  return true;
}

inline std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace corvane::fuzz
