// corvane-setup's command line and the rules for what it is given.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace corvane::setup {

struct SetupOptions {
  std::optional<std::string> port;
  std::optional<std::string> address;  // the device's
  std::optional<std::string> local;
  std::optional<std::string> entry;
  std::optional<unsigned> speed;       // none: find it
  std::vector<std::string> users;
  bool yes = false;  // ask nothing; what is missing is an error
  bool help = false;
  bool version = false;
};

// The options, or nullopt with `wrong` naming the argument at fault.
std::optional<SetupOptions> ParseSetupArguments(const std::vector<std::string>& args, std::string& wrong);

// "" when `text` may be a device's (or this end's) address on a serial
// link: a dotted IPv4 unicast address that is not loopback, "this network",
// multicast or reserved. Else a sentence for the person who typed it.
std::string AddressProblem(const std::string& text);

// This end's address when none is given: the other usable address of the
// device's /30 (10.0.0.2 -> 10.0.0.1, 10.0.0.1 -> 10.0.0.2), the smallest
// network that holds both ends of a point-to-point link.
std::string DefaultLocalAddress(const std::string& device);

// "" when `name` can name a phonebook entry and a section of its file.
std::string EntryNameProblem(const std::string& name);

}  // namespace corvane::setup
