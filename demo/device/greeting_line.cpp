#include "greeting_line.h"

#include "blocking_write.h"

namespace corvane::demo {

const char* const kGreeting =
    "Corvane demo device, serial console v1.4\r\n"
    "\r\n"
    "Copyright (c) the Corvane developers. This line carries IP in SLIP framing\r\n"
    "(RFC 1055) once this banner is over; anything typed before then is ignored.\r\n"
    "\r\n"
    "Device address:          the remote address of your dial-up entry\r\n"
    "Your address:            the local address of your dial-up entry\r\n"
    "Home page:               http://<device address>/\r\n"
    "Maximum packet size:     1006 bytes (the device accepts larger frames too)\r\n"
    "Line speed:              115200 baud, 8 data bits, no parity, 1 stop bit\r\n"
    "Flow control:            none; hang up by dropping DTR or closing the line\r\n"
    "\r\n"
    "[SLIP, MTU 1006, 115200 baud]\r\n"
    "\r\n"
    "Device ready ...\r\n";

GreetingLine::GreetingLine(int lineFd, std::string greeting)
    : line_(lineFd),
      greeting_(std::move(greeting)),
      relay_(lineFd, [this](std::string& chunk) { return FromLine(chunk); },
             [this](std::string& chunk) { return ToLine(chunk); }) {}

// Someone is on the line: greet before anything is answered.
bool GreetingLine::FromLine(std::string&) {
  if (!greeted_) greeted_ = WriteAll(line_, greeting_.data(), greeting_.size());
  return true;
}

// The pump starts every frame with END; the first one after the greeting
// goes without.
bool GreetingLine::ToLine(std::string& chunk) {
  if (!firstPacketSent_ && greeted_ && !chunk.empty() && static_cast<unsigned char>(chunk[0]) == 0xC0)
    chunk.erase(0, 1);
  firstPacketSent_ = firstPacketSent_ || greeted_;
  return true;
}

}  // namespace corvane::demo
