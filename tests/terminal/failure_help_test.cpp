// Every way a launcher run can fail, met as a user meets it: the launcher
// in a terminal (driven through a pseudo-terminal), a real link where the
// cause needs one (a device or a silent line at the far end of a SLIP line
// between two network namespaces made here, so those cases need root), and
// the failure dialog's Help pressed. In a terminal Help names the page in a
// message box that begins with what happened; the page's heading must say
// the same, and the section after it must be the one for that kind of
// failure. Where a link
// was involved, corvane-dial's status line and the attempt's log must agree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

#include "child_output.h"
#include "ci_policy.h"
#include "file_wait.h"
#include "netns.h"
#include "private_records.h"
#include "pty_program.h"
#include "temp_dir.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kEntry = "Device";
constexpr const char* kPcAddress = "10.213.10.1";
constexpr const char* kDeviceAddress = "10.213.10.2";
constexpr const char* kTab = "\t";

// Section headings of the connection help page.
constexpr const char* kDialSection = "The dial fails";
constexpr const char* kNoAnswerSection = "The link is up but the device did not answer";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string IpCommand() {
  for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

std::string WhyNoLinks() {
  if (geteuid() != 0) return "links need root for network namespaces and TUN interfaces";
  if (access("/dev/net/tun", R_OK | W_OK) != 0) return "/dev/net/tun is missing";
  if (IpCommand().empty()) return "the ip command (iproute2) is missing";
  return "";
}

// A page's text as a reader sees it: tags gone, entities undone.
std::string Text(const std::string& html) {
  std::string text;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) text += c;
  }
  for (auto [entity, plain] : {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::string(entity).size(), plain);
  }
  return text;
}

// The page's first heading, as text.
std::string Heading(const std::string& html) {
  const std::size_t start = html.find("<h1>");
  const std::size_t end = html.find("</h1>");
  if (start == std::string::npos || end == std::string::npos) return {};
  return Text(html.substr(start + 4, end - start - 4));
}

// The first section heading after the attempt's own words.
std::string FirstSection(const std::string& html) {
  const std::size_t section = html.find("<section");
  if (section == std::string::npos) return {};
  const std::size_t start = html.find("<h2>", section);
  const std::size_t end = html.find("</h2>", start);
  return Text(html.substr(start + 4, end - start - 4));
}

using netns::RunCommand;

class FailureHelp : public ::testing::Test {
 public:
  void SetUp() override {
    launcherDir_ = root_ / "data" / "corvane";
    fs::create_directories(launcherDir_);
    fs::create_directories(root_ / "config" / "corvane");
    std::string browser = std::string("\\\"") + PAGE_FETCHER + "\\\" \\\"" + PagePath().string() + "\\\" %1";
    Write(root_ / "config" / "corvane" / "registry.reg",
          "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.html]\r\n@=\"htmlfile\"\r\n\r\n"
          "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"" + browser + "\"\r\n");
    // Root's links are recorded in /run/corvane: the test's own, empty one.
    if (geteuid() == 0) {
      try {
        records_ = std::make_unique<dialup::testbed::PrivateRecordFolder>();
      } catch (const std::exception& e) {
        FAIL() << e.what();
      }
    }
  }

  void TearDown() override {
    if (links_) RunCommand(WithEnvironment({CORVANE_DIAL, "hangup", kEntry}));
    for (pid_t pid : started_) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (!plantedLock_.empty()) unlink(plantedLock_.c_str());
    if (ptyMaster_ >= 0) close(ptyMaster_);
    namespaces_.clear();
  }

  void WriteSettings(const std::string& address, const std::string& entry = kEntry) {
    Write(launcherDir_ / "current.cfg", "[init]\r\nDevURL=http://" + address + "/\r\nDevIP=" + address +
                                            "\r\nconnName=" + entry + "\r\n");
  }
  void WriteEntry(const std::string& device, const std::string& extra = "") {
    Write(root_ / "config" / "corvane" / "phonebook.ini",
          "[" + std::string(kEntry) + "]\ndevice=" + device + "\nlocal=" + kPcAddress + "\nremote=" +
              kDeviceAddress + "\ntimeout=4\n" + extra);
  }

  fs::path PagePath() const { return root_ / "page.out"; }

  std::vector<std::string> WithEnvironment(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"/usr/bin/env", "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                               "XDG_DATA_HOME=" + (root_ / "data").string()});
    return argv;
  }

  // The namespaces the link runs between; false where they cannot be made
  // (the caller skips when links cannot be made here at all).
  bool MakeNamespaces() {
    links_ = true;
    try {
      for (const char* side : {"pc", "dev"}) namespaces_.push_back(std::make_unique<netns::Namespace>(side));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return false;
    }
    return true;
  }

  // The demo device on a fresh line; the line's path, or "".
  std::string StartDevice(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {IpCommand(), "netns", "exec", namespaces_[1]->name(), DEMO_DEVICE};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {kDeviceAddress, kPcAddress});
    ChildWithOutput device = StartWithOutput(argv);
    if (device.pid < 0) return {};
    started_.push_back(device.pid);
    const std::string said = ReadFirstLine(device.output, 10000);
    close(device.output);
    if (said.rfind("ready ", 0) != 0) return {};
    return said.substr(6, said.find('\n') - 6);
  }

  // A line with nobody at the far end: the test holds its master side.
  std::string SilentLine() {
    int slave = -1;
    char name[128] = "";
    if (openpty(&ptyMaster_, &slave, name, nullptr, nullptr) != 0) return {};
    close(slave);
    return name;
  }

  // The launcher under a shell (its browser outlives it), inside the PC's
  // namespace when there is one, behind `prefix` (a privilege change).
  std::unique_ptr<PtyProgram> StartLauncher(const std::vector<std::string>& prefix = {}) {
    PtyLaunch launch;
    std::vector<std::string> command = prefix;
    if (!namespaces_.empty()) command.insert(command.end(), {IpCommand(), "netns", "exec", namespaces_[0]->name()});
    command.push_back(DIALGATE);
    launch.program = "/bin/sh";
    launch.arguments = {"-c", "\"$@\"; status=$?; sleep 1; exit $status", "sh"};
    launch.arguments.insert(launch.arguments.end(), command.begin(), command.end());
    launch.directory = root_.string();
    launch.environment = {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                          "XDG_DATA_HOME=" + (root_ / "data").string(), "TERM=xterm", "LC_CTYPE=C.UTF-8"};
    return std::make_unique<PtyProgram>(launch);
  }

  // OK in the main window, then Help in the failure dialog: the page Help
  // opened, or "" when none came.
  std::string PressOkThenHelp(PtyProgram& launcher) {
    if (!launcher.WaitForText("[> OK <]")) {
      ADD_FAILURE() << "no main window:\n" << launcher.Screen().Text();
      return {};
    }
    launcher.Type("\r");
    if (!launcher.WaitForText("Unable to connect to device.", 60s)) {
      ADD_FAILURE() << "no failure dialog:\n" << launcher.Screen().Text();
      return {};
    }
    // Tab takes the focus to Help, Enter presses it. Dialogs in a terminal
    // without a display leave no room for a browser: a message box says
    // what happened and names the page.
    launcher.Type(kTab);
    launcher.Type("\r");
    if (!launcher.WaitForText("The help is the page")) {
      ADD_FAILURE() << "Help named no page:\n" << launcher.Screen().Text();
      return {};
    }
    box_ = launcher.Screen().Text();
    std::smatch named;
    const std::regex pagePath(R"((/[^\s|]+\.html))");
    std::string page;
    if (std::regex_search(box_, named, pagePath)) page = ReadFile(named[1].str());
    launcher.Type("\r");  // the message box
    launcher.Type(kTab);
    launcher.Type("\r");  // OK ends the failure dialog
    EXPECT_TRUE(launcher.WaitForExit(20s).has_value()) << launcher.Screen().Text();
    return page;
  }

  std::string Said(const std::vector<std::string>& argv) { return RunCommand(WithEnvironment(argv)).output; }

  TempDir scratch_;
  const fs::path root_{scratch_.Path()};
  fs::path launcherDir_;
  bool links_ = false;
  std::unique_ptr<dialup::testbed::PrivateRecordFolder> records_;
  std::vector<std::unique_ptr<netns::Namespace>> namespaces_;
  std::vector<pid_t> started_;
  int ptyMaster_ = -1;
  std::string plantedLock_;
  std::string box_;  // the screen with Help's message box
};

// What one cause must show: the Help page's heading begins with `heading`
// and holds `alsoSaid`, its first section is `section`; where a link ran,
// the status line and the log hold their words.
struct Cause {
  const char* name;
  bool needsLink;
  std::function<bool(FailureHelp&, std::vector<std::string>&)> arrange;  // fills the launcher's prefix
  std::string heading;
  std::string alsoSaid;
  std::string section;
  std::string statusSays;
  std::string logSays;
};

void PrintTo(const Cause& cause, std::ostream* out) { *out << cause.name; }

class FailureHelpTable : public FailureHelp, public ::testing::WithParamInterface<Cause> {};

TEST_P(FailureHelpTable, HelpBeginsWithWhatHappenedAndTheMatchingSection) {
  const Cause& cause = GetParam();
  if (cause.needsLink) {
    const std::string why = WhyNoLinks();
    if (!why.empty() && SkippingForbidden()) FAIL() << "cannot run in CI: " << why;
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(MakeNamespaces());
  }
  std::vector<std::string> prefix;
  ASSERT_TRUE(cause.arrange(*this, prefix)) << "the case could not be set up";

  auto launcher = StartLauncher(prefix);
  const std::string page = PressOkThenHelp(*launcher);
  ASSERT_FALSE(page.empty()) << "Help opened no page\n" << launcher->Screen().Text();
  std::string heading = Heading(page);
  for (std::size_t at; (at = heading.find(root_.string())) != std::string::npos;)
    heading.replace(at, root_.string().size(), "ROOT");
  // In the test's XML report (--gtest_output=xml): what Help shows first for each cause.
  RecordProperty("help_first_line", heading);
  EXPECT_TRUE(heading.starts_with(cause.heading)) << heading;
  // The message box begins with the same words, wrapped to the box.
  std::string boxWords = box_.substr(0, box_.find("The help is the page"));
  for (char drop : {'|', '+', '-'}) boxWords.erase(std::remove(boxWords.begin(), boxWords.end(), drop), boxWords.end());
  std::string squeezed;
  for (char c : boxWords) if (c != ' ' && c != '\n') squeezed += c;
  std::string headingSqueezed;
  for (char c : Heading(page)) if (c != ' ' && c != '-') headingSqueezed += c;
  EXPECT_NE(squeezed.find(headingSqueezed.substr(0, 40)), std::string::npos) << box_;
  EXPECT_NE(Text(page).find(cause.alsoSaid), std::string::npos) << Text(page);
  EXPECT_EQ(FirstSection(page), cause.section) << page;

  if (!cause.statusSays.empty()) {
    const std::string status = Said({CORVANE_DIAL, "status", kEntry});
    EXPECT_NE(status.find(cause.statusSays), std::string::npos) << status;
  }
  if (!cause.logSays.empty()) {
    const std::string log = Said({CORVANE_DIAL, "log", kEntry});
    EXPECT_NE(log.find(cause.logSays), std::string::npos) << log;
  }
}

const Cause kCauses[] = {
    {"NoSettings", false,
     [](FailureHelp&, std::vector<std::string>& prefix) {
       // The settings every user gets, where this machine has them, stay
       // out of sight (the test is in a mount namespace of its own).
       if (!fs::exists("/etc/corvane/current.cfg")) return true;
       if (geteuid() != 0) return false;
       prefix = {"/usr/bin/unshare", "--mount", "/bin/sh", "-c", "mount -t tmpfs none /etc/corvane && exec \"$@\"", "sh"};
       return true;
     },
     "dialgate's settings file ROOT/data/corvane/current.cfg is missing, so no dial-up entry was named",
     "corvane-setup", "No settings", "", ""},
    {"EntryThatDoesNotExist", false,
     [](FailureHelp& t, std::vector<std::string>&) {
       t.WriteSettings(kDeviceAddress, "Nowhere");
       t.WriteEntry("/dev/ttyS0");
       return true;
     },
     "Dialling the entry \"Nowhere\" failed:", "(RAS error 623)", kDialSection, "", ""},
    {"WrongDevicePath", false,
     [](FailureHelp& t, std::vector<std::string>&) {
       t.WriteSettings(kDeviceAddress);
       t.WriteEntry("/dev/ttyUSB93");
       return true;
     },
     "Dialling the entry \"Device\" failed: /dev/ttyUSB93: No such file or directory", "/dev/serial/by-id",
     kDialSection, "No such file or directory",
     "/dev/ttyUSB93"},
    {"DialogueThatTimesOut", true,
     [](FailureHelp& t, std::vector<std::string>&) {
       t.WriteSettings(kDeviceAddress);
       const std::string line = t.SilentLine();
       t.WriteEntry(line, "expect1=login:\nsend1=device\\r\n");
       return !line.empty();
     },
     "Dialling the entry \"Device\" failed: the peer did not send expect1 'login:' within 4 s",
     "(RAS error 638)", kDialSection, "error 638", "expect1"},
    {"DeviceThatDoesNotAnswer", true,
     [](FailureHelp& t, std::vector<std::string>&) {
       t.WriteSettings(kDeviceAddress);
       const std::string line = t.SilentLine();
       t.WriteEntry(line);
       return !line.empty();
     },
     "The device at 10.213.10.2 did not answer any of 3 ICMP echo requests over the link: not one byte "
     "came back on the line.",
     "hung the link up, after 3 unanswered probes", kNoAnswerSection, "hung up", "received 0 bytes in 0 packets"},
    {"UrlAddressNotTheFarEnd", true,
     [](FailureHelp& t, std::vector<std::string>&) {
       t.WriteSettings("10.213.10.9");
       const std::string line = t.StartDevice();
       t.WriteEntry(line);
       return !line.empty();
     },
     "DevIP 10.213.10.9 is not the link's far end 10.213.10.2:", "no route leads to 10.213.10.9",
     kNoAnswerSection, "hung up", "connected"},
    {"UserWithoutIcmpPermission", true,
     [](FailureHelp& t, std::vector<std::string>& prefix) {
       t.WriteSettings(kDeviceAddress);
       const std::string line = t.StartDevice();
       t.WriteEntry(line);
       // Root without CAP_NET_RAW, in a namespace whose ping sockets no group
       // may open, is an ordinary user as far as ICMP goes.
       prefix = {"/usr/bin/setpriv", "--bounding-set", "-net_raw", "--inh-caps", "-net_raw"};
       return !line.empty();
     },
     "This user may not send ICMP echo requests, so the device at 10.213.10.2 could not be checked.",
     "ping_group_range", "No permission to ping", "hung up", "connected"},
    {"GarbledLine", true,
     [](FailureHelp& t, std::vector<std::string>&) {
       t.WriteSettings(kDeviceAddress);
       // The device greets the line; at the wrong speed its banner is noise.
       const std::string line = t.StartDevice({"--greeting", "--speed", "9600"});
       t.WriteEntry(line, "speed=115200\n");
       return !line.empty();
     },
     "The device at 10.213.10.2 did not answer any of 3 ICMP echo requests over the link: the line gave ",
     "bytes in 0 packets", kNoAnswerSection, "hung up", "outside any frame"},
};

INSTANTIATE_TEST_SUITE_P(Causes, FailureHelpTable, ::testing::ValuesIn(kCauses),
                         [](const auto& info) { return std::string(info.param.name); });

// A line another user's program holds ends the dial at once with the
// "already in use" message, which has no Help: the terminal says who holds it.
TEST_F(FailureHelp, LineInUseByAnotherUserNamesTheProgramAndTheUser) {
  const std::string why = WhyNoLinks();
  if (!why.empty() && SkippingForbidden()) FAIL() << "cannot run in CI: " << why;
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(MakeNamespaces());
  WriteSettings(kDeviceAddress);
  const std::string line = StartDevice();
  ASSERT_FALSE(line.empty());
  WriteEntry(line);
  ChildWithOutput holder =
      StartWithOutput({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sleep", "60"});
  ASSERT_GT(holder.pid, 0);
  started_.push_back(holder.pid);
  char lock[16];
  std::snprintf(lock, sizeof lock, "%10d\n", holder.pid);
  std::string lockName = line.substr(std::string("/dev/").size());
  std::replace(lockName.begin(), lockName.end(), '/', '_');
  plantedLock_ = "/var/lock/LCK.." + lockName;
  Write(plantedLock_, lock);

  auto launcher = StartLauncher();
  ASSERT_TRUE(launcher->WaitForText("[> OK <]")) << launcher->Screen().Text();
  launcher->Type("\r");
  ASSERT_TRUE(launcher->WaitForText("Connection already in use", 20s)) << launcher->Screen().Text();
  launcher->Type("\r");
  EXPECT_TRUE(launcher->WaitForExit(10s).has_value());
  // What the program said on its standard error is in the terminal once it is done.
  const std::string said = launcher->Screen().Text();
  EXPECT_NE(said.find("is in use by sleep (pid " + std::to_string(holder.pid) + ", user nobody"), std::string::npos)
      << said;
}

}  // namespace
}  // namespace corvane::testing
