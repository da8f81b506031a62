// SLIP framing (RFC 1055): IP packets on a byte stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane::dialup::slip {

constexpr std::uint8_t kEnd = 0xC0;
constexpr std::uint8_t kEsc = 0xDB;
constexpr std::uint8_t kEscEnd = 0xDC;
constexpr std::uint8_t kEscEsc = 0xDD;

// Appends one framed packet to `out`. The frame starts with END too, so any
// line noise the peer has collected is flushed as an (ignored) frame of its own.
void AppendFrame(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& out);

// Turns a byte stream back into packets. A line carries no checksum, so the
// decoder only promises to resynchronise: a frame that is too long or holds
// an escape that means nothing is dropped, and decoding starts again after
// the next END.
class Decoder {
 public:
  explicit Decoder(std::size_t maxFrame) : maxFrame_(maxFrame) { frame_.reserve(maxFrame); }

  // Calls onFrame(std::span<const std::uint8_t>) once per complete frame.
  template <class OnFrame>
  void Feed(std::span<const std::uint8_t> bytes, OnFrame&& onFrame) {
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size();
    while (at != end) {
      if (const std::uint8_t* after = TakeRun(at, end); after != at) {
        at = after;
      } else if (Step(*at++)) {
        onFrame(std::span<const std::uint8_t>(frame_));
        frame_.clear();
        escapes_ = 0;
      }
    }
  }

  // Every frame dropped, and among them those longer than maxFrame.
  std::size_t DroppedFrames() const { return dropped_; }
  std::size_t TooLongFrames() const { return tooLong_; }
  // END bytes seen: the framing itself, never part of a frame.
  std::uint64_t EndBytes() const { return ends_; }
  // The line bytes of the frame being decoded (or, inside onFrame, just
  // completed) without its END: what it takes plus one byte per escape.
  std::size_t PendingLineBytes() const { return frame_.size() + escapes_; }

 private:
  enum class Mode { Data, Escaped, Discarding };
  // Consumes one byte; true when it completed a non-empty frame.
  bool Step(std::uint8_t byte);
  // Consumes the bytes from `at` that need no decision one by one: inside a
  // frame, those up to the next END or ESC (copied at once); in a frame
  // being discarded, those up to the next END. Returns where it stopped,
  // which is `at` when the byte there must go through Step().
  const std::uint8_t* TakeRun(const std::uint8_t* at, const std::uint8_t* end);
  void Drop();
  void Append(std::uint8_t byte);

  std::size_t maxFrame_;
  std::vector<std::uint8_t> frame_;
  Mode mode_ = Mode::Data;
  std::size_t dropped_ = 0;
  std::size_t tooLong_ = 0;
  std::size_t escapes_ = 0;  // in the current frame
  std::uint64_t ends_ = 0;
};

}  // namespace corvane::dialup::slip
