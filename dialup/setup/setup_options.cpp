/*
 * Parses corvane-setup's command line into SetupOptions and checks the values a person types for
 * it: the device and local addresses, the line speed and the phonebook entry name. When no local
 * address is given, DefaultLocalAddress derives one from the device's.
 */
#include "setup_options.h"

#include <arpa/inet.h>

#include <algorithm>

#include "dialup/ipv4_packet.h"
#include "dialup/serial_line.h"
#include "profile/profile_text.h"

namespace corvane::setup {
namespace {

// "auto" clears the speed so that it will be searched for. Otherwise only up to seven digits are
// read, which keeps stoul far from overflow, and a speed that SpeedConstant maps to 0 is refused.
bool ParseSpeed(const std::string& text, std::optional<unsigned>& speed) {
  if (text == "auto") {
    speed.reset();
    return true;
  }
  if (text.empty() || text.size() > 7 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  unsigned value = static_cast<unsigned>(std::stoul(text));
  if (dialup::SpeedConstant(value) == 0) return false;
  speed = value;
  return true;
}

std::string Dotted(std::uint32_t address) {
  // htonl is needed because the address is held in host byte order and inet_ntop reads network
  // order.
  in_addr a{htonl(address)};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

}  // namespace

std::optional<SetupOptions> ParseSetupArguments(const std::vector<std::string>& args, std::string& wrong) {
  SetupOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option that needs a value but comes last has none, so it falls to the final branch and is
    // reported as wrong, like any unknown argument. A repeated option keeps its last value, except
    // --user, which collects each one.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--help") o.help = true;
    else if (arg == "--version") o.version = true;
    else if (arg == "--yes") o.yes = true;
    else if (arg == "--port" && hasValue) o.port = args[++i];
    else if (arg == "--address" && hasValue) o.address = args[++i];
    else if (arg == "--local" && hasValue) o.local = args[++i];
    else if (arg == "--entry" && hasValue) o.entry = args[++i];
    else if (arg == "--user" && hasValue) o.users.push_back(args[++i]);
    else if (arg == "--speed" && hasValue) {
      // i has already been advanced, so args[i] quotes the rejected value.
      if (!ParseSpeed(args[++i], o.speed)) return wrong = "--speed " + args[i] + " (a standard line speed such as 38400, or auto)", std::nullopt;
    } else {
      return wrong = arg, std::nullopt;
    }
  }
  return o;
}

std::string AddressProblem(const std::string& text) {
  auto address = dialup::ParseIPv4(text);
  if (!address) return "'" + text + "' is not a dotted IPv4 address such as 10.0.0.2";
  const unsigned first = *address >> 24;
  if (first == 0) return text + " is in 0.0.0.0/8, which means \"this network\", not a device";
  if (first == 127) return text + " is a loopback address of this machine, not a device's";
  if (first >= 224 && first < 240) return text + " is a multicast address, not one device's";
  if (first >= 240) return text + " is a reserved or broadcast address, not a device's";
  return {};
}

std::string DefaultLocalAddress(const std::string& device) {
  std::uint32_t address = dialup::ParseIPv4(device).value_or(0);
  std::uint32_t network = address & ~std::uint32_t{3};
  return Dotted(network | ((address & 3) == 1 ? 2u : 1u));
}

std::string EntryNameProblem(const std::string& name) {
  if (name.empty() || name.size() > 255) return "entry names have 1 to 255 characters";
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return "entry names may not hold control characters";
  if (!platform::real::ProfileCanHoldSection(name))
    return "entry names may not hold ']' nor begin or end with a blank";
  return {};
}

}  // namespace corvane::setup
