/*
 * Builds the setups behind each failure cause of the launcher. FailureBench writes a private
 * settings file and phonebook under its root. For causes that need a link, it makes two network
 * namespaces and then either starts the demo device in the second one through `ip netns exec` or
 * opens a pseudo-terminal that nobody answers. FailureCauses is a fixed table whose arrange
 * callbacks drive the bench and may set a prefix that the launcher is started behind. The
 * destructor undoes this state in a fixed order: hang up the entry, end the started processes,
 * remove a planted lock, close the pty master, then drop the namespaces.
 */
#include "failure_bench.h"

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>

#include "child_output.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

// Section headings of the connection help page.
constexpr const char* kDialSection = "The dial fails";
constexpr const char* kNoAnswerSection = "The link is up but the device did not answer";

// Opens in binary mode and truncates, so the \r\n line ends from WriteSettings reach the file
// unchanged. A failed open is not reported; the write then does nothing.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Returns the first executable of four fixed paths, or empty when none is executable. WhyNoLinks
// treats empty as missing iproute2, and Command and StartDevice put the result at argv[0].
std::string IpCommand() {
  for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

// Takes the text between the first `open` at or after `from` and the next `close` after it, passed
// through PageText. Returns empty when either tag is absent. Only bare tags match: "<h1>" but not
// "<h1 class=x>".
std::string Between(const std::string& html, std::size_t from, const char* open, const char* close) {
  const std::size_t start = html.find(open, from);
  if (start == std::string::npos) return {};
  const std::size_t end = html.find(close, start);
  if (end == std::string::npos) return {};
  const std::size_t inner = start + std::string(open).size();
  return PageText(html.substr(inner, end - inner));
}

}  // namespace

// Drops every character from a '<' through the next '>', then undoes four entities.
std::string PageText(const std::string& html) {
  std::string text;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) text += c;
  }
  // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" rather than "<".
  for (auto [entity, plain] : {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::string(entity).size(), plain);
  }
  return text;
}

std::string PageHeading(const std::string& html) { return Between(html, 0, "<h1>", "</h1>"); }

// The h2 is searched only after the first "<section", so a heading that comes before the sections
// is not taken.
std::string PageFirstSection(const std::string& html) {
  const std::size_t section = html.find("<section");
  if (section == std::string::npos) return {};
  return Between(html, section, "<h2>", "</h2>");
}

// Checks root, then /dev/net/tun, then ip, and reports only the first that fails. A non-root run
// without tun therefore names only root.
std::string WhyNoLinks() {
  if (geteuid() != 0) return "links need root for network namespaces and TUN interfaces";
  if (access("/dev/net/tun", R_OK | W_OK) != 0) return "/dev/net/tun is missing";
  if (IpCommand().empty()) return "the ip command (iproute2) is missing";
  return "";
}

// Creates data/corvane and config/corvane under root, so WriteSettings and WriteEntry can write
// without making folders.
FailureBench::FailureBench(fs::path root, FailureBenchPrograms programs)
    : root_(std::move(root)), programs_(std::move(programs)) {
  fs::create_directories(root_ / "data" / "corvane");
  fs::create_directories(root_ / "config" / "corvane");
  // Root's links are recorded in /run/corvane: the test's own, empty one.
  if (geteuid() == 0) records_ = std::make_unique<dialup::testbed::PrivateRecordFolder>();
}

// links_ is set as soon as MakeNamespaces is called, even if it failed. The hangup runs before the
// children are ended, while the device is still running. Each started pid gets SIGTERM and is
// reaped; the namespaces go last.
FailureBench::~FailureBench() {
  // Goes through WithEnvironment so that corvane-dial reads the bench's settings and phonebook.
  if (links_) netns::RunCommand(WithEnvironment({programs_.corvaneDial, "hangup", kEntry}));
  for (pid_t pid : started_) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (!plantedLock_.empty()) unlink(plantedLock_.c_str());
  if (ptyMaster_ >= 0) close(ptyMaster_);
  namespaces_.clear();
}

void FailureBench::WriteSettings(const std::string& address, const std::string& entry) {
  Write(root_ / "data" / "corvane" / "current.cfg",
        "[init]\r\nDevURL=http://" + address + "/\r\nDevIP=" + address + "\r\nconnName=" + entry + "\r\n");
}

// Writes a section named kEntry with the line, the fixed PC and device addresses, and timeout=4.
// `extra` must end in its own newline, as "speed=115200\n" does.
void FailureBench::WriteEntry(const std::string& device, const std::string& extra) {
  Write(root_ / "config" / "corvane" / "phonebook.ini",
        "[" + std::string(kEntry) + "]\ndevice=" + device + "\nlocal=" + kPcAddress + "\nremote=" +
            kDeviceAddress + "\ntimeout=4\n" + extra);
}

// Makes "pc" first and "dev" second, because Command uses index 0 and StartDevice index 1. If the
// second throws, the first stays in namespaces_ and the error text is returned.
std::string FailureBench::MakeNamespaces() {
  links_ = true;
  try {
    for (const char* side : {"pc", "dev"}) namespaces_.push_back(std::make_unique<netns::Namespace>(side));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Returns empty unless both namespaces exist. The argv is ip netns exec dev, the device program,
// the options, then the device address and the PC address.
std::string FailureBench::StartDevice(const std::vector<std::string>& options) {
  if (namespaces_.size() < 2) return {};
  std::vector<std::string> argv = {IpCommand(), "netns", "exec", namespaces_[1]->name(), programs_.demoDevice};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {kDeviceAddress, kPcAddress});
  ChildWithOutput device = StartWithOutput(argv);
  if (device.pid < 0) return {};
  // The pid is recorded before the first line is read, so the destructor ends the device even when
  // it never reports ready.
  started_.push_back(device.pid);
  const std::string said = ReadFirstLine(device.output, 10000);
  close(device.output);
  // The device's first line must start with "ready "; anything else, including nothing within the
  // wait, gives empty.
  if (said.rfind("ready ", 0) != 0) return {};
  // Strips "ready " and the newline: "ready /dev/pts/5\n" gives "/dev/pts/5".
  return said.substr(6, said.find('\n') - 6);
}

// Keeps the master in ptyMaster_ and closes the slave at once, so the launcher opens the slave by
// name and nothing ever answers on it.
std::string FailureBench::SilentLine() {
  int slave = -1;
  char name[128] = "";
  if (openpty(&ptyMaster_, &slave, name, nullptr, nullptr) != 0) return {};
  close(slave);
  return name;
}

// Order is the prefix, then ip netns exec pc when namespaces exist, then the program. A prefix
// such as setpriv therefore wraps ip and everything it runs.
std::vector<std::string> FailureBench::Command(const std::vector<std::string>& prefix,
                                               const std::string& program) const {
  std::vector<std::string> command = prefix;
  if (!namespaces_.empty()) command.insert(command.end(), {IpCommand(), "netns", "exec", namespaces_[0]->name()});
  command.push_back(program);
  return command;
}

// Prepends /usr/bin/env with XDG_CONFIG_HOME and XDG_DATA_HOME pointing at the bench's config/ and
// data/.
std::vector<std::string> FailureBench::WithEnvironment(std::vector<std::string> argv) const {
  argv.insert(argv.begin(), {"/usr/bin/env", "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                             "XDG_DATA_HOME=" + (root_ / "data").string()});
  return argv;
}

// Returns only the captured output; the exit status is not looked at.
std::string FailureBench::Dial(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {programs_.corvaneDial};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return netns::RunCommand(WithEnvironment(argv)).output;
}

// Built once, on the first call. Fields follow FailureCause's order: name, needsLink, arrange,
// heading, alsoSaid, section, statusSays, logSays. An arrange that returns false means the cause
// cannot be set up here.
const std::vector<FailureCause>& FailureCauses() {
  static const std::vector<FailureCause> causes = {
      {"NoSettings", false,
       [](FailureBench&, std::vector<std::string>& prefix) {
         // The settings every user gets, where this machine has them, stay
         // out of sight (the launcher runs in a mount namespace of its own).
         if (!fs::exists("/etc/corvane/current.cfg")) return true;
         // Hiding the system-wide file needs root for the mount, so without root the cause cannot
         // be arranged.
         if (geteuid() != 0) return false;
         // The tmpfs over /etc/corvane exists only in the new mount namespace. The trailing "sh"
         // becomes $0, so "$@" is the launcher command that Command appends.
         prefix = {"/usr/bin/unshare", "--mount", "/bin/sh", "-c",
                   "mount -t tmpfs none /etc/corvane && exec \"$@\"", "sh"};
         return true;
       },
       "dialgate's settings file ROOT/data/corvane/current.cfg is missing, so no dial-up entry was named",
       "corvane-setup", "No settings", "", ""},
      {"EntryThatDoesNotExist", false,
       [](FailureBench& b, std::vector<std::string>&) {
         // The settings name "Nowhere", but the phonebook holds only kEntry.
         b.WriteSettings(FailureBench::kDeviceAddress, "Nowhere");
         b.WriteEntry("/dev/ttyS0");
         return true;
       },
       "Dialling the entry \"Nowhere\" failed:", "(RAS error 623)", kDialSection, "", ""},
      {"WrongDevicePath", false,
       [](FailureBench& b, std::vector<std::string>&) {
         b.WriteSettings(FailureBench::kDeviceAddress);
         // The phonebook points at a device path that does not exist.
         b.WriteEntry("/dev/ttyUSB93");
         return true;
       },
       "Dialling the entry \"Device\" failed: /dev/ttyUSB93: No such file or directory", "/dev/serial/by-id",
       kDialSection, "No such file or directory", "/dev/ttyUSB93"},
      {"DialogueThatTimesOut", true,
       [](FailureBench& b, std::vector<std::string>&) {
         b.WriteSettings(FailureBench::kDeviceAddress);
         const std::string line = b.SilentLine();
         // The launcher waits for "login:" on a line that never speaks, bounded by the entry's
         // timeout=4.
         b.WriteEntry(line, "expect1=login:\nsend1=device\\r\n");
         // An empty line means openpty failed, so the cause is reported as not arranged.
         return !line.empty();
       },
       "Dialling the entry \"Device\" failed: the peer did not send expect1 'login:' within 4 s",
       "(RAS error 638)", kDialSection, "error 638", "expect1"},
      {"DeviceThatDoesNotAnswer", true,
       [](FailureBench& b, std::vector<std::string>&) {
         b.WriteSettings(FailureBench::kDeviceAddress);
         const std::string line = b.SilentLine();
         b.WriteEntry(line);
         return !line.empty();
       },
       "The device at 10.213.10.2 did not answer any of 3 ICMP echo requests over the link: not one byte "
       "came back on the line.",
       "hung the link up, after 3 unanswered probes", kNoAnswerSection, "hung up", "received 0 bytes in 0 packets"},
      {"UrlAddressNotTheFarEnd", true,
       [](FailureBench& b, std::vector<std::string>&) {
         b.WriteSettings("10.213.10.9");
         const std::string line = b.StartDevice();
         b.WriteEntry(line);
         return !line.empty();
       },
       "DevIP 10.213.10.9 is not the link's far end 10.213.10.2:", "no route leads to 10.213.10.9",
       kNoAnswerSection, "hung up", "connected"},
      {"UserWithoutIcmpPermission", true,
       [](FailureBench& b, std::vector<std::string>& prefix) {
         b.WriteSettings(FailureBench::kDeviceAddress);
         const std::string line = b.StartDevice();
         b.WriteEntry(line);
         // Root without CAP_NET_RAW, in a namespace whose ping sockets no
         // group may open, is an ordinary user as far as ICMP goes.
         prefix = {"/usr/bin/setpriv", "--bounding-set", "-net_raw", "--inh-caps", "-net_raw"};
         return !line.empty();
       },
       "This user may not send ICMP echo requests, so the device at 10.213.10.2 could not be checked.",
       "ping_group_range", "No permission to ping", "hung up", "connected"},
      {"GarbledLine", true,
       [](FailureBench& b, std::vector<std::string>&) {
         b.WriteSettings(FailureBench::kDeviceAddress);
         // The device greets the line; at the wrong speed its banner is noise.
         const std::string line = b.StartDevice({"--greeting", "--speed", "9600"});
         // The entry's speed differs from the 9600 the device greets at.
         b.WriteEntry(line, "speed=115200\n");
         return !line.empty();
       },
       "The device at 10.213.10.2 did not answer any of 3 ICMP echo requests over the link: the line gave ",
       "bytes in 0 packets", kNoAnswerSection, "hung up", "outside any frame"},
  };
  return causes;
}

// Returns copies, in table order, of the entries whose needsLink is true.
std::vector<FailureCause> LinkFailureCauses() {
  std::vector<FailureCause> link;
  for (const FailureCause& cause : FailureCauses())
    if (cause.needsLink) link.push_back(cause);
  return link;
}

}  // namespace corvane::testing
