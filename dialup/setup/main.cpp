// corvane-setup: sets up a device on a serial line for every user of this
// machine. It finds the port, the device's address and the line speed, and
// writes the system phonebook's entry and the launcher's settings template;
// it adds the users who may dial to the groups that let them. Runs as root.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "address_claims.h"
#include "dialers.h"
#include "device_files.h"
#include "dialup/event_wait.h"
#include "dialup/ipv4_packet.h"
#include "dialup/standard_descriptors.h"
#include "elevation.h"
#include "profile/profile_text.h"
#include "questions.h"
#include "serial_ports.h"
#include "setup_options.h"
#include "speed_search.h"

#ifndef CORVANE_VERSION
// Shown only by --version, when the build defines no version.
#define CORVANE_VERSION "unknown"
#endif

namespace {

using namespace corvane::setup;

constexpr const char* kUsage =
    "usage: corvane-setup [--port PATH] [--address A.B.C.D] [--local A.B.C.D] [--entry NAME]\n"
    "                     [--speed N|auto] [--user NAME]... [--yes]\n"
    "       corvane-setup --help | --version\n"
    "\n"
    "Sets up the device on a serial line for the users of this machine: finds the line speed\n"
    "by echo requests to the device's address, writes the entry NAME (default Device) of\n"
    "/etc/corvane/phonebook.ini and the settings template /etc/corvane/current.cfg, and adds\n"
    "each --user to the groups dip and dialout. Asks for what is not given, unless --yes.\n"
    "Needs root; started by another user it asks for the administrator through pkexec.\n";

// Prints the message to stderr and returns the status given: main passes 2 for command-line and
// input errors and keeps 1 for failures while working.
int Fail(const std::string& line, int status = 1) {
  std::fprintf(stderr, "corvane-setup: %s\n", line.c_str());
  return status;
}

std::string PortList(const std::vector<SerialPort>& ports) {
  if (ports.empty()) return "no serial port was found";
  std::string list = "the serial ports present are";
  for (const SerialPort& p : ports) list += " " + p.path;
  return list;
}

// Every refusal about the path lists the ports found, so the administrator can pick one. The path
// must be absolute, exist, be a character device and be something the phonebook text can hold.
std::string PortProblem(const std::string& path, const std::vector<SerialPort>& ports) {
  struct stat st {};
  if (path.empty() || path[0] != '/') return "'" + path + "' is not a path such as /dev/ttyUSB0; " + PortList(ports);
  if (stat(path.c_str(), &st) != 0) return path + " does not exist; " + PortList(ports);
  if (!S_ISCHR(st.st_mode)) return path + " is not a serial line; " + PortList(ports);
  if (!corvane::platform::real::ProfileCanHoldValue(path)) return path + " cannot be written into a phonebook";
  return {};
}

std::string SpeedList() {
  std::string list;
  // Comma-separated list of StandardSpeeds, used in the no-answer message.
  for (unsigned s : StandardSpeeds()) list += (list.empty() ? "" : ", ") + std::to_string(s);
  return list;
}

// What the command line left out, asked at the terminal; false when the
// administrator gave up or nobody is there to ask.
bool Complete(SetupOptions& o, const std::vector<SerialPort>& ports, std::string& missing) {
  // Questions are asked only without --yes and with stdin on a terminal; otherwise any missing
  // required value is an error.
  const bool ask = !o.yes && isatty(STDIN_FILENO);
  // A field already given is left alone. Otherwise the lambda fails naming the option when it
  // cannot ask, or asks and fails with "no answer" when the question returns nothing at end of
  // input.
  auto need = [&](auto& field, const char* option, auto question) {
    if (field) return true;
    if (!ask) return missing = std::string(option) + " is needed (nobody is at a terminal to ask)", false;
    field = question();
    return field ? true : (missing = "no answer", false);
  };
  if (!need(o.port, "--port", [&] { return AskPort(ports, [&](const std::string& p) { return PortProblem(p, ports); }); }))
    return false;
  if (!need(o.address, "--address", [] { return Ask("The device's IPv4 address (from its label or manual)", "", AddressProblem); }))
    return false;
  // Unlike port and address, the local address and entry have defaults, so they never fail when
  // nobody can be asked. Unasked, the local address becomes DefaultLocalAddress of the device
  // address and the entry becomes Device.
  if (!o.local) {
    std::string fallback = DefaultLocalAddress(*o.address);
    o.local = ask ? Ask("This computer's address on the link", fallback, AddressProblem) : fallback;
    if (!o.local) return missing = "no answer", false;
  }
  if (!o.entry) {
    o.entry = ask ? Ask("Name of the dial-up entry", "Device", EntryNameProblem) : "Device";
    if (!o.entry) return missing = "no answer", false;
  }
  // Users are asked for only when none were given and someone can answer. Without a terminal the
  // list stays as given.
  if (ask && o.users.empty()) {
    std::cout << "Users who may dial the device (names separated by blanks; Enter for none): " << std::flush;
    std::string line;
    std::getline(std::cin, line);
    // Splits on spaces and skips runs of them, so "u1  u2" gives u1 and u2. For the last name, end
    // is npos, so substr takes the rest and at becomes npos, which ends the loop.
    for (std::size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string::npos;) {
      std::size_t end = line.find(' ', at);
      o.users.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return true;
}

// Runs after Complete, so every optional is filled and answers typed at the terminal are checked
// again, together with values from the command line.
std::string Problem(const SetupOptions& o, const std::vector<SerialPort>& ports) {
  if (auto p = PortProblem(*o.port, ports); !p.empty()) return p;
  if (auto p = AddressProblem(*o.address); !p.empty()) return "--address: " + p;
  if (auto p = AddressProblem(*o.local); !p.empty()) return "--local: " + p;
  // Compares the address texts as given.
  if (*o.local == *o.address) return "this computer and the device need different addresses";
  if (auto p = EntryNameProblem(*o.entry); !p.empty()) return "--entry: " + p;
  for (const std::string& user : o.users) {
    if (auto p = UnknownUser(user); !p.empty()) return "--user: " + p;
  }
  // The connection program refuses addresses that belong to another
  // interface; better said now than by the first user who dials.
  if (auto p = corvane::dialup::AddressConflict("", *o.local, *o.address); !p.empty())
    return p + "; choose other addresses with --address and --local";
  return {};
}

// Tries each standard speed; the one that worked, or 0 after saying why.
unsigned FindSpeed(const SetupOptions& o) {
  std::cout << "Looking for the line speed of " << *o.port << ": echo requests from " << *o.local << " to "
            << *o.address << "\n";
  SpeedSearch search;
  search.port = *o.port;
  search.local = corvane::dialup::ParseIPv4(*o.local).value_or(0);
  search.device = corvane::dialup::ParseIPv4(*o.address).value_or(0);
  // Lets a stop signal end the search early; found.stopped then reports it.
  search.stopFd = corvane::dialup::OpenStopSignals();
  // trying prints the speed without a newline and tried ends the same line, so each speed tried is
  // one line of output.
  search.trying = [](unsigned speed) { std::cout << "  " << speed << " bit/s: " << std::flush; };
  search.tried = [](unsigned, bool answered) { std::cout << (answered ? "the device answered" : "no answer") << "\n"; };
  SpeedFound found = FindLineSpeed(search);
  // Each failure prints its message and returns 0, which main takes as no speed and turns into
  // exit status 1 with nothing written.
  if (found.stopped) return Fail("interrupted; nothing was written"), 0;
  if (!found.problem.empty()) return Fail(found.problem + "; nothing was written"), 0;
  // No error but no speed either: every standard speed went unanswered.
  if (found.speed == 0) {
    Fail("no answer from " + *o.address + " on " + *o.port + " at any of " + SpeedList() +
         " bit/s; nothing was written.\nCheck that the device is switched on and its cable is plugged in at both "
         "ends (a null-modem cable where the device needs one), that " + *o.port +
         " is the port it is connected to, and that " + *o.address +
         " is the device's address. If it runs at another speed, give it with --speed N.");
  }
  return found.speed;
}

void SayWhoMayDial(const std::string& entry) {
  std::vector<std::string> dialers = Dialers();
  std::cout << "Users who may dial '" << entry << "': ";
  if (dialers.empty()) std::cout << "none yet besides root";
  for (std::size_t i = 0; i < dialers.size(); ++i) std::cout << (i ? ", " : "") << dialers[i];
  std::cout << ".\nTo add another user: corvane-setup --user NAME (or: adduser NAME dip; adduser NAME dialout).\n"
               "A user who was just added must log out and in again before dialling.\n";
}

}  // namespace

int main(int argc, char** argv) {
  corvane::dialup::EnsureStandardDescriptors();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string wrong;
  auto parsed = ParseSetupArguments(args, wrong);
  // Command-line errors exit with 2 and repeat the usage text.
  if (!parsed) return Fail(wrong + "\n" + kUsage, 2);
  SetupOptions o = *parsed;
  if (o.help) return std::fputs(kUsage, stdout), 0;
  if (o.version) return std::printf("corvane-setup (Corvane) %s\n", CORVANE_VERSION), 0;
  // A mistyped address is said before anyone is asked for a password.
  for (const auto& address : {o.address, o.local}) {
    // AddressProblem is called again to get the message for the same text.
    if (address && !AddressProblem(*address).empty()) return Fail(AddressProblem(*address), 2);
  }
  if (o.entry && !EntryNameProblem(*o.entry).empty()) return Fail(EntryNameProblem(*o.entry), 2);
  // Everything after this runs as root. RunAsAdministrator either replaces the process or returns
  // 1 after printing the command, so nothing is changed by a non-root run.
  if (geteuid() != 0) return RunAsAdministrator(args);

  // Listed once and used both for the port menu and for the error messages.
  const std::vector<SerialPort> ports = ListSerialPorts();
  std::string missing;
  if (!Complete(o, ports, missing)) return Fail(missing + "\n" + kUsage, 2);
  if (std::string problem = Problem(o, ports); !problem.empty()) return Fail(problem, 2);

  // The fields follow DeviceSettings' order: entry, port, speed, local, device. A speed that was
  // not given is 0.
  DeviceSettings settings{*o.entry, *o.port, o.speed.value_or(0), *o.local, *o.address};
  // A speed of 0 starts the search. A 0 from the search, already reported, ends the run with 1.
  if (settings.speed == 0 && (settings.speed = FindSpeed(o)) == 0) return 1;
  std::cout << "Line speed: " << settings.speed << " bit/s\n";
  // Confirmation follows the same rule as the questions: with --yes or without a terminal the
  // files are written unasked. End of input counts as no.
  if (!o.yes && isatty(STDIN_FILENO)) {
    std::cout << "Entry [" << settings.entry << "]: device=" << settings.port << " speed=" << settings.speed
              << " local=" << settings.local << " remote=" << settings.device << "\n";
    auto yes = Confirm("Write it to /etc/corvane/phonebook.ini and /etc/corvane/current.cfg?");
    if (!yes || !*yes) return Fail("nothing was written");
  }
  // Uses WriteDeviceFiles' default paths, the same ones named in the messages.
  if (std::string problem = WriteDeviceFiles(settings); !problem.empty()) return Fail(problem);
  std::cout << "Wrote the entry [" << settings.entry << "] of /etc/corvane/phonebook.ini and the settings "
            << "template /etc/corvane/current.cfg (device page http://" << settings.device << "/).\n";
  // Users are added only after both files are written. The first user that fails stops the run
  // with 1, and those added before it stay added.
  for (const std::string& user : o.users) {
    if (std::string problem = AddToDialGroups(user); !problem.empty()) return Fail(problem);
    std::cout << "Added " << user << " to the groups dip and dialout.\n";
  }
  // Reads the group database afresh, so earlier dialers appear next to the users just added.
  SayWhoMayDial(settings.entry);
  return 0;
}
