// The serial ports this machine has: USB adapters under their stable
// /dev/serial/by-id names with the adapter's maker and model, USB ports
// that have no such name, and the built-in UARTs that really exist (Linux
// makes ttyS0..ttyS31 whether or not there is a port behind them).
#pragma once
#include <string>
#include <vector>

namespace corvane::setup {

// Where the device and sysfs trees are; tests give fixture folders.
struct SystemRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
};

struct SerialPort {
  std::string path;         // what a phonebook's device= names
  std::string kernelName;   // ttyUSB0
  std::string description;  // "FTDI FT232R USB UART", "built-in serial port"
};

// By-id names first (sorted), then ttyUSB/ttyACM ports without one, then
// built-in UARTs, each group in the kernel's numbering order.
std::vector<SerialPort> ListSerialPorts(const SystemRoots& roots = {});

}  // namespace corvane::setup
