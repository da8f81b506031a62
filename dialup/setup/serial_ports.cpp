#include "serial_ports.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace corvane::setup {
namespace fs = std::filesystem;
namespace {

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// ttyUSB3 -> {"ttyUSB", 3}; false for names of other shapes.
bool SplitName(const std::string& name, const std::string& prefix, unsigned& number) {
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 4) return false;
  std::string digits = name.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  number = static_cast<unsigned>(std::stoul(digits));
  return true;
}

// The USB device's own strings: the tty's device folder is the USB
// interface (ttyACM) or a port below it (ttyUSB), so they lie one or two
// folders up, never further.
std::string UsbMakerAndModel(const SystemRoots& roots, const std::string& kernelName) {
  fs::path device = fs::path(roots.sys) / "class/tty" / kernelName / "device";
  std::error_code error;
  fs::path real = fs::canonical(device, error);
  if (error) return {};
  fs::path folder = real;
  for (int up = 0; up < 3 && folder.has_relative_path(); ++up, folder = folder.parent_path()) {
    if (!fs::exists(folder / "product", error) && !fs::exists(folder / "manufacturer", error)) continue;
    std::string maker = FirstLine(folder / "manufacturer");
    std::string model = FirstLine(folder / "product");
    return maker.empty() || model.empty() ? maker + model : maker + " " + model;
  }
  return {};
}

// "usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0" -> "FTDI FT232R USB UART A10K1ABC":
// udev builds these names from the same strings, blanks made underscores.
std::string MakerAndModelFromById(std::string name) {
  for (const char* bus : {"usb-", "pci-", "platform-"}) {
    if (name.starts_with(bus)) name.erase(0, std::string(bus).size());
  }
  if (auto suffix = name.rfind("-if"); suffix != std::string::npos) name.erase(suffix);
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

// A built-in UART exists when the kernel found a chip there: its type is
// not 0 (PORT_UNKNOWN).
bool UartPresent(const SystemRoots& roots, const std::string& kernelName) {
  std::string type = FirstLine(fs::path(roots.sys) / "class/tty" / kernelName / "type");
  return !type.empty() && type != "0";
}

struct Numbered {
  std::string name;
  unsigned number;
};

std::vector<Numbered> DeviceNodes(const SystemRoots& roots, const std::string& prefix) {
  std::vector<Numbered> found;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(roots.dev, error)) {
    std::string name = item.path().filename();
    unsigned number = 0;
    if (SplitName(name, prefix, number)) found.push_back({name, number});
  }
  std::sort(found.begin(), found.end(), [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
  return found;
}

}  // namespace

std::vector<SerialPort> ListSerialPorts(const SystemRoots& roots) {
  std::vector<SerialPort> ports;
  std::set<std::string> named;  // kernel names that have a by-id name
  std::error_code error;
  std::vector<fs::path> byId;
  for (const auto& item : fs::directory_iterator(fs::path(roots.dev) / "serial/by-id", error)) byId.push_back(item.path());
  std::sort(byId.begin(), byId.end());
  for (const fs::path& link : byId) {
    fs::path target = fs::read_symlink(link, error);
    if (error || !fs::exists(link, error)) continue;  // a name left behind by an unplugged adapter
    std::string kernelName = target.filename();
    std::string description = UsbMakerAndModel(roots, kernelName);
    if (description.empty()) description = MakerAndModelFromById(link.filename());
    ports.push_back({link.string(), kernelName, description});
    named.insert(kernelName);
  }
  for (const char* prefix : {"ttyUSB", "ttyACM"}) {
    for (const Numbered& node : DeviceNodes(roots, prefix)) {
      if (named.count(node.name)) continue;
      std::string description = UsbMakerAndModel(roots, node.name);
      ports.push_back({roots.dev + "/" + node.name, node.name,
                       description.empty() ? "USB serial adapter" : description});
    }
  }
  for (const Numbered& node : DeviceNodes(roots, "ttyS")) {
    if (UartPresent(roots, node.name))
      ports.push_back({roots.dev + "/" + node.name, node.name, "built-in serial port"});
  }
  return ports;
}

}  // namespace corvane::setup
