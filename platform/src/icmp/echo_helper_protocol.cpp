/*
 * Encodes an echo request as the helper's four argument words and its outcome as one
 * space-separated line, and parses both back strictly. HelperArguments pairs with
 * ParseHelperArguments, and OutcomeLine with ParseOutcomeLine. Shared helpers convert bytes to and
 * from lower-case hex, with "-" standing for no bytes. They also convert network-order addresses
 * to and from dotted form and kinds to and from words. The parsers refuse text the writers would
 * not produce, such as upper-case hex, a doubled space, or a number beyond its field's range.
 */
#include "icmp/echo_helper_protocol.h"

#include <arpa/inet.h>

#include <charconv>
#include <sstream>

namespace corvane::platform::icmp {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Each byte becomes two digits, high nibble first, so 0xA5 becomes "a5". Empty data becomes "-" so
// the word is never empty.
std::string Hex(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return "-";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Only lower-case letters count as digits, so "A5" makes Unhex refuse the whole word.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The size is checked before anything is reserved. For example, 131072 characters would be 65536
// bytes, which is over a limit of 0xFFFF, so the word is refused without allocating.
std::optional<std::vector<std::uint8_t>> Unhex(std::string_view text, std::size_t most) {
  if (text == "-") return std::vector<std::uint8_t>{};
  if (text.empty() || text.size() % 2 || text.size() / 2 > most) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

// A whole decimal number no larger than `most`; nothing else around it.
template <typename Number>
std::optional<Number> Decimal(std::string_view text, Number most) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so the end check refuses "12ms". An overflow sets an
  // error. The `most` cap refuses a TTL of "256".
  if (error != std::errc() || end != text.data() + text.size() || value > most) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> Address(std::string_view text) {
  in_addr address{};
  if (text.size() >= INET_ADDRSTRLEN) return std::nullopt;
  if (inet_pton(AF_INET, std::string(text).c_str(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

std::string Dotted(std::uint32_t address) {
  char text[INET_ADDRSTRLEN];
  const in_addr a{address};
  return inet_ntop(AF_INET, &a, text, sizeof text);
}

// TimedOut, and any value outside the four enumerators, both give "timed-out".
const char* KindWord(EchoOutcome::Kind kind) {
  switch (kind) {
    case EchoOutcome::Kind::Reply:
      return "reply";
    case EchoOutcome::Kind::Error:
      return "error";
    case EchoOutcome::Kind::NotSent:
      return "not-sent";
    case EchoOutcome::Kind::TimedOut:
      break;
  }
  return "timed-out";
}

// Inverts KindWord by trying each kind in turn, so the two cannot drift apart.
std::optional<EchoOutcome::Kind> KindOfWord(std::string_view word) {
  for (const auto kind : {EchoOutcome::Kind::Reply, EchoOutcome::Kind::Error,
                          EchoOutcome::Kind::NotSent, EchoOutcome::Kind::TimedOut}) {
    if (word == KindWord(kind)) return kind;
  }
  return std::nullopt;
}

// Splits at every single space. Two spaces in a row yield an empty word, which every field parser
// refuses. A final trailing space adds no word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return words;
}

}  // namespace

bool IsUnicastDestination(std::uint32_t address) {
  const std::uint8_t first = static_cast<std::uint8_t>(ntohl(address) >> 24);
  return first != 0 && first < 224;
}

std::vector<std::string> HelperArguments(const EchoRequest& request) {
  return {Dotted(request.destination), std::to_string(request.timeout.count()),
          request.ttl ? std::to_string(*request.ttl) : "-", Hex(request.data)};
}

std::optional<HelperRequest> ParseHelperArguments(std::span<const char* const> arguments,
                                                  std::string& error) {
  // These are the words after the program name, in the order HelperArguments writes them.
  if (arguments.size() != 4) {
    error = "expected DESTINATION TIMEOUT_MS TTL|- DATA_HEX|-";
    return std::nullopt;
  }
  HelperRequest request;
  const auto destination = Address(arguments[0]);
  if (!destination) {
    error = "the destination must be a dotted IPv4 address";
    return std::nullopt;
  }
  if (!IsUnicastDestination(*destination)) {
    error = "the destination must be a unicast address (not 0.x, multicast or broadcast)";
    return std::nullopt;
  }
  request.destination = *destination;
  const auto timeout = Decimal<std::uint32_t>(
      arguments[1], static_cast<std::uint32_t>(kLongestHelperWait.count()));
  if (!timeout) {
    error = "the time-out must be 0 to " + std::to_string(kLongestHelperWait.count()) + " ms";
    return std::nullopt;
  }
  request.timeout = std::chrono::milliseconds(*timeout);
  // "-" leaves the TTL unset. A TTL of 0 is refused, because only "-" asks for the route's
  // default.
  if (std::string_view(arguments[2]) != "-") {
    const auto ttl = Decimal<unsigned>(arguments[2], 255);
    if (!ttl || *ttl == 0) {
      error = "the TTL must be 1 to 255, or - for the route's default";
      return std::nullopt;
    }
    request.ttl = static_cast<std::uint8_t>(*ttl);
  }
  auto data = Unhex(arguments[3], kMostHelperData);
  if (!data) {
    error = "the data must be - or lower-case hex of at most " + std::to_string(kMostHelperData) +
            " bytes";
    return std::nullopt;
  }
  request.data = std::move(*data);
  return request;
}

std::string OutcomeLine(const EchoOutcome& outcome) {
  std::ostringstream line;
  // not-sent and timed-out lines stop after the status.
  line << KindWord(outcome.kind) << ' ' << outcome.status;
  if (outcome.kind == EchoOutcome::Kind::Reply || outcome.kind == EchoOutcome::Kind::Error) {
    // The round trip is written in whole nanoseconds. The byte fields go through unsigned so that
    // they print as numbers rather than characters.
    line << ' ' << Dotted(outcome.address) << ' '
         << std::chrono::nanoseconds(outcome.roundTrip).count() << ' ' << unsigned{outcome.ttl}
         << ' ' << unsigned{outcome.tos} << ' ' << unsigned{outcome.flags} << ' '
         << Hex(outcome.data);
  }
  line << '\n';
  return line.str();
}

std::optional<EchoOutcome> ParseOutcomeLine(std::string_view text) {
  // The text must be exactly one line ending in a newline. Anything read after that newline makes
  // the whole report unreadable.
  if (text.empty() || text.back() != '\n') return std::nullopt;
  text.remove_suffix(1);
  if (text.find('\n') != std::string_view::npos) return std::nullopt;
  const auto words = Words(text);
  if (words.size() < 2) return std::nullopt;
  EchoOutcome outcome;
  const auto kind = KindOfWord(words[0]);
  const auto status = Decimal<ULONG>(words[1], 0xFFFFFFFF);
  if (!kind || !status) return std::nullopt;
  outcome.kind = *kind;
  outcome.status = *status;
  const bool answered = *kind == EchoOutcome::Kind::Reply || *kind == EchoOutcome::Kind::Error;
  // The word count is checked only once the kind is known: eight words for a reply or error, two
  // otherwise.
  if (words.size() != (answered ? 8u : 2u)) return std::nullopt;
  if (!answered) return outcome;
  const auto address = Address(words[2]);
  const auto roundTrip = Decimal<std::int64_t>(words[3], INT64_MAX);
  const auto ttl = Decimal<unsigned>(words[4], 255);
  const auto tos = Decimal<unsigned>(words[5], 255);
  const auto flags = Decimal<unsigned>(words[6], 255);
  auto data = Unhex(words[7], 0xFFFF);
  if (!address || !roundTrip || !ttl || !tos || !flags || !data) return std::nullopt;
  outcome.address = *address;
  outcome.roundTrip = std::chrono::nanoseconds(*roundTrip);
  outcome.ttl = static_cast<std::uint8_t>(*ttl);
  outcome.tos = static_cast<std::uint8_t>(*tos);
  outcome.flags = static_cast<std::uint8_t>(*flags);
  outcome.data = std::move(*data);
  return outcome;
}

}  // namespace corvane::platform::icmp
