/*
 * Escapes a string for display: CR and LF become \r and \n, and other control or non-ASCII bytes
 * become \xHH, so 0x1B gives \x1b.
 */
#include "dialup/printable_text.h"

namespace corvane::dialup {

std::string PrintableText(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7F) out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace corvane::dialup
