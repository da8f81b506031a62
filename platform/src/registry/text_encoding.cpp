/*
 * Turns hive file bytes into UTF-8. DecodeHiveText looks at byte-order marks first and sends
 * UTF-16 to Utf16ToUtf8. Other text is kept when IsValidUtf8 accepts it, and otherwise re-encoded
 * from code page 1252 by Cp1252ToUtf8. All of these paths end in AppendUtf8.
 */
#include "registry/text_encoding.h"

#include <cstdint>

namespace corvane::platform::registry {
namespace {

// One code point to 1 to 4 bytes by range. Example: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82
// AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Windows-1252 at 0x80..0x9F; the rest of the code page is Latin-1. The five
// unassigned bytes stand for themselves, as Windows maps them.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Lead bytes C0, C1 and F5 to FF give length 0 and are rejected; every byte after a lead byte
    // must have the form 10xxxxxx.
    std::size_t length = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                       : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return false;
    }
    i += length;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  // Bytes of 0x80 and above grow to two or three bytes; the reserve guesses a quarter more than
  // the input.
  out.reserve(text.size() + text.size() / 4);
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    AppendUtf8(out, c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : c);
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps, so a text shorter than the prefix compares unequal instead of throwing.
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string Utf16ToUtf8(std::string_view bytes, ByteOrder order) {
  // A last odd byte falls outside every unit and is dropped.
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) -> std::uint32_t {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return order == ByteOrder::Little ? (first | (second << 8)) : ((first << 8) | second);
  };
  std::string out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = unitAt(i);
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes
      // four UTF-8 bytes.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      out += '?';
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string DecodeHiveText(std::string_view fileBytes) {
  // The mark's two bytes are removed before decoding, so no U+FEFF reaches the text.
  if (StartsWith(fileBytes, "\xFF\xFE")) return Utf16ToUtf8(fileBytes.substr(2), ByteOrder::Little);
  if (StartsWith(fileBytes, "\xFE\xFF")) return Utf16ToUtf8(fileBytes.substr(2), ByteOrder::Big);
  // A UTF-8 byte-order mark promises UTF-8; text that breaks the promise is
  // read like any other text that is not UTF-8, so what comes out is UTF-8.
  if (StartsWith(fileBytes, "\xEF\xBB\xBF")) fileBytes.remove_prefix(3);
  if (IsValidUtf8(fileBytes)) return std::string(fileBytes);
  return Cp1252ToUtf8(fileBytes);
}

}  // namespace corvane::platform::registry
