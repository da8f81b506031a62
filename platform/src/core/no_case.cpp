/*
 * Compares strings without regard to case, for ordering and for equality, folding only the ASCII
 * letters A to Z; every other byte is compared as it is.
 */
#include <algorithm>

#include "platform/no_case.h"

namespace corvane::platform {
namespace {
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Bytes are compared as unsigned, so bytes above 127 sort after ASCII. "a" sorts before "B"
    // because B folds to b.
    return static_cast<unsigned char>(FoldAscii(x)) < static_cast<unsigned char>(FoldAscii(y));
  });
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Strings of different lengths are unequal before any byte is read.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace corvane::platform
