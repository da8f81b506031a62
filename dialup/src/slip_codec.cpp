#include "dialup/slip_codec.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::dialup::slip {
namespace {

// True when one of the word's eight bytes is `byte`.
bool HoldsByte(std::uint64_t word, std::uint8_t byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t zeroWhereByte = word ^ (kOnes * byte);
  return ((zeroWhereByte - kOnes) & ~zeroWhereByte & (kOnes * 0x80)) != 0;
}

// The first END or ESC from `at`, or `end`: sixteen bytes at a time where
// the processor compares them at once, eight at a time past those that hold
// neither, then byte by byte. On a fast line this is the receiver's one
// pass over every byte.
const std::uint8_t* NextSpecial(const std::uint8_t* at, const std::uint8_t* end) {
#if defined(__SSE2__)
  const __m128i ends = _mm_set1_epi8(static_cast<char>(kEnd)), escapes = _mm_set1_epi8(static_cast<char>(kEsc));
  while (end - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, ends), _mm_cmpeq_epi8(block, escapes)));
    if (found) return at + __builtin_ctz(static_cast<unsigned>(found));
    at += 16;
  }
#endif
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if (HoldsByte(word, kEnd) || HoldsByte(word, kEsc)) break;
    at += 8;
  }
  while (at != end && *at != kEnd && *at != kEsc) ++at;
  return at;
}

}  // namespace

void AppendFrame(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& out) {
  out.push_back(kEnd);
  const std::uint8_t* at = packet.data();
  const std::uint8_t* const end = at + packet.size();
  while (at != end) {
    const std::uint8_t* special = NextSpecial(at, end);
    out.insert(out.end(), at, special);
    if (special == end) break;
    out.push_back(kEsc);
    out.push_back(*special == kEnd ? kEscEnd : kEscEsc);
    at = special + 1;
  }
  out.push_back(kEnd);
}

const std::uint8_t* Decoder::TakeRun(const std::uint8_t* at, const std::uint8_t* end) {
  if (mode_ == Mode::Discarding) {
    const void* next = std::memchr(at, kEnd, static_cast<std::size_t>(end - at));
    return next ? static_cast<const std::uint8_t*>(next) : end;
  }
  if (mode_ != Mode::Data) return at;
  const std::uint8_t* stop = NextSpecial(at, end);
  if (stop == at) return at;
  // As byte by byte: the first byte past maxFrame drops the frame, and the
  // rest of the run is discarded with it.
  const std::size_t room = maxFrame_ > frame_.size() ? maxFrame_ - frame_.size() : 0;
  if (static_cast<std::size_t>(stop - at) > room) {
    ++tooLong_;
    Drop();
    return stop;
  }
  frame_.insert(frame_.end(), at, stop);
  return stop;
}

void Decoder::Drop() {
  frame_.clear();
  escapes_ = 0;
  mode_ = Mode::Discarding;
  ++dropped_;
}

void Decoder::Append(std::uint8_t byte) {
  if (frame_.size() >= maxFrame_) {
    ++tooLong_;
    Drop();
    return;
  }
  frame_.push_back(byte);
  mode_ = Mode::Data;
}

bool Decoder::Step(std::uint8_t byte) {
  if (byte == kEnd) {
    ++ends_;
    // END after a lone ESC: the sender gave up on that frame.
    if (mode_ == Mode::Escaped) ++dropped_;
    bool complete = mode_ == Mode::Data && !frame_.empty();
    if (!complete) {
      frame_.clear();
      escapes_ = 0;
    }
    mode_ = Mode::Data;
    return complete;
  }
  switch (mode_) {
    case Mode::Discarding:
      return false;
    case Mode::Escaped:
      if (byte == kEscEnd) {
        Append(kEnd);
      } else if (byte == kEscEsc) {
        Append(kEsc);
      } else {
        Drop();
      }
      return false;
    case Mode::Data:
      if (byte == kEsc) {
        mode_ = Mode::Escaped;
        ++escapes_;
      } else {
        Append(byte);
      }
      return false;
  }
  return false;
}

}  // namespace corvane::dialup::slip
