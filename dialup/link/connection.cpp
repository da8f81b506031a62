#include "connection.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialup/chat_dialogue.h"
#include "address_claims.h"
#include "attempt_log.h"
#include "dialup/event_wait.h"
#include "dialup/ipv4_packet.h"
#include "dialup/link_record.h"
#include "dialup/modem.h"
#include "dialup/monotonic_clock.h"
#include "dialup/packet_pump.h"
#include "dialup/ras_text.h"
#include "dialup/readiness_word.h"
#include "dialup/serial_line.h"
#include "dialup/tun_interface.h"
#include "privilege.h"
#include "win32/ras.h"

namespace corvane::dialup {
namespace {

// The dialler learns the outcome from the record whatever this write does:
// a dialler that went away meanwhile is no reason to stop the link.
void Reply(int& readyFd, const ReadinessWord& word) {
  if (readyFd < 0) return;
  (void)WriteReadiness(readyFd, word);
  close(readyFd);
  readyFd = -1;
}

// One line on stderr for the person who dialled, naming where the whole
// story is; nothing else is printed.
void Complain(const Entry& entry, const std::string& problem, DWORD error) {
  std::fprintf(stderr, "corvane-link: %s: %s (%s); the attempt's log: corvane-dial log '%s'\n",
               entry.name.c_str(), problem.c_str(), ErrorWithCode(error).c_str(), entry.name.c_str());
}

// The serial line refused this user: say which permission is missing and
// how Debian grants it (the device's group, usually dialout).
std::string SerialAccessProblem(const std::string& device) {
  struct stat st {};
  if (stat(device.c_str(), &st) != 0) return {};
  group* g = getgrgid(st.st_gid);
  passwd* me = getpwuid(getuid());
  std::string groupName = g ? g->gr_name : std::to_string(st.st_gid);
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
  const std::string head =
      "no read and write access to the serial line " + device + " (group " + groupName + ", mode " + mode + ")";
  // Joining the line's group helps only where that group may read and write
  // it; root's own group is never the advice.
  if (st.st_gid == 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
    return head + ": no group may use it; as root, chgrp dialout " + device + " && chmod 0660 " + device +
           " (a udev rule keeps this across reboots), then add yourself to dialout";
  return head + ": as root, usermod -aG " + groupName + " " + (me ? me->pw_name : std::to_string(getuid())) +
         ", then log in again";
}

std::uint64_t NewAttemptId() {
  std::uint64_t id = 0;
  while (id == 0) {
    if (getrandom(&id, sizeof id, 0) != sizeof id) id = static_cast<std::uint64_t>(MonotonicNs());
  }
  return id;
}

DWORD ErrorForPumpEnd(PumpEnd end) {
  switch (end) {
    case PumpEnd::Stopped: return ERROR_USER_DISCONNECTION;
    case PumpEnd::LineLost: return ERROR_PORT_DISCONNECTED;
    case PumpEnd::LineError:
    case PumpEnd::InterfaceError: return ERROR_DISCONNECTION;
  }
  return ERROR_DISCONNECTION;
}

class Connection {
 public:
  explicit Connection(const ConnectionOptions& o) : options_(o), readyFd_(o.readyFd) {
    const Entry& e = o.entry;
    record_.entry = e.name;
    record_.pid = getpid();
    record_.deviceType = e.phone.empty() ? "serial" : "modem";
    record_.device = e.device;
    record_.local = e.local;
    record_.remote = e.remote;
  }

  int Run() {
    const Entry& entry = options_.entry;
    std::int64_t deadline = MonotonicNs() + std::int64_t{entry.timeoutSeconds} * 1000000000;
    // One connection process per entry; the lock goes with this process.
    int entryLock = HoldEntryLock(options_.runtimeDir, entry.name);
    if (entryLock == -EAGAIN) {
      Reply(readyFd_, ReadinessWord::EntryBusy());
      return 1;
    }
    if (entryLock < 0) {
      std::string why = "cannot lock " + LockPath(options_.runtimeDir, entry.name) + ": " + std::strerror(-entryLock);
      Reply(readyFd_, ReadinessWord::Refused(ERROR_PORT_NOT_AVAILABLE, why));
      return 1;
    }
    record_.attempt = NewAttemptId();
    std::string problem;
    DWORD error = line_.Open(entry, problem);
    if (error == ERROR_PORT_ALREADY_OPEN) {
      // Nothing is published: the line and any record belong to someone else.
      Reply(readyFd_, ReadinessWord::LineBusy(problem));
      return 1;
    }
    log_.Open(options_.runtimeDir, entry.name);
    log_.Step("attempt on " + entry.device + " at " + std::to_string(entry.speed) + " bit/s, " +
              entry.local + " -> " + entry.remote + (entry.phone.empty() ? "" : ", phone " + entry.phone) +
              "; " + CapabilitySummary());
    if (error && access(entry.device.c_str(), R_OK | W_OK) != 0 && errno == EACCES)
      problem = SerialAccessProblem(entry.device);
    Publish(RASCS_OpenPort, error);
    Reply(readyFd_, ReadinessWord::Ok(record_.attempt));
    if (error) return Fail(problem, error);
    Publish(RASCS_PortOpened);

    Publish(RASCS_ConnectDevice);
    if (!entry.phone.empty()) {
      error = DialModem(line_.fd(), options_.stopFd, entry.init, entry.phone, deadline,
                        [this](const std::string& said) { log_.Step("modem " + said); });
      if (error) return Fail(DialProblem(error), error);
      line_.WatchCarrier();
    }
    if (!entry.chat.empty()) {
      error = RunChat(line_.fd(), options_.stopFd, entry.chat, entry.timeoutSeconds, problem);
      if (error) return Fail(problem, error);
    }
    Publish(RASCS_DeviceConnected);
    Publish(RASCS_AllDevicesConnected);
    if (StopRequested(options_.stopFd)) return Finish(ERROR_USER_DISCONNECTION);
    error = tun_.Create({entry.interface, entry.local, entry.remote, entry.mtu}, problem,
                        [this](const std::string& name) { return VetInterface(name); });
    if (error) return Fail(problem, error);
    record_.interface = tun_.name();
    // Configured: from here on the link only moves packets, which needs no
    // privilege at all.
    if (std::string why = DropAllCapabilities(); !why.empty())
      return Fail("cannot give up privileges: " + why, ERROR_PORT_NOT_AVAILABLE);
    log_.Step("interface " + record_.interface + " up; " + CapabilitySummary());
    record_.counters = LinkCounters{};
    Publish(RASCS_Connected);
    QuietStderr();

    PumpSettings settings = PumpSettingsFor(entry);
    PumpCounters counters;
    PumpEnd end = RunPacketPump(line_.fd(), tun_.fd(), options_.stopFd, settings, &counters);
    record_.counters = counters;
    log_.Step("traffic: " + CountersSummary(counters));
    return Finish(ErrorForPumpEnd(end));
  }

 private:
  void Publish(DWORD state, DWORD error = 0) {
    if (state != record_.state || error != record_.error) {
      log_.Step(StateName(state) + (error ? ": " + ErrorWithCode(error) : ""));
    }
    record_.state = state;
    record_.error = error;
    record_.changedNs = MonotonicNs();
    PublishQuietly();
  }

  // Only the first failure is logged: the link publishes its counters every
  // few seconds and one line says all there is.
  void PublishQuietly() {
    // The link goes on either way; the log says why status queries see an
    // older state.
    int failed = PublishRecord(options_.runtimeDir, record_);
    if (failed && !publishFailed_)
      log_.Step("cannot publish the link record in " + options_.runtimeDir + ": " + std::strerror(failed));
    publishFailed_ = failed != 0;
  }

  PumpSettings PumpSettingsFor(const Entry& entry) {
    PumpSettings settings;
    settings.maxFrame = ReceiveLimit(entry.mtu);
    settings.local = ParseIPv4(entry.local).value_or(0);
    settings.sources = entry.networks;
    settings.sources.push_back({ParseIPv4(entry.remote).value_or(0), ~std::uint32_t{0}});
    settings.note = [this](const std::string& what) {
      std::fprintf(stderr, "corvane-link: %s: %s\n", options_.entry.name.c_str(), what.c_str());
      log_.Step(what);
    };
    // Status readers see the traffic a moment late rather than wake on
    // every packet.
    settings.report = [this](const PumpCounters& counters) {
      record_.counters = counters;
      PublishQuietly();
    };
    settings.countDropsOnInterface = true;
    settings.interfaceOffloadHeader = tun_.HasOffloadHeader();
    return settings;
  }

  // Before the interface is attached: an existing one must be this user's,
  // and the link's addresses nobody else's.
  std::string VetInterface(const std::string& name) {
    const Entry& e = options_.entry;
    std::string refusal = ForeignInterface(name, options_.uid);
    return refusal.empty() ? AddressConflict(name, e.local, e.remote) : refusal;
  }

  std::string DialProblem(DWORD error) {
    if (error == ERROR_USER_DISCONNECTION) return "hung up while dialling";
    if (error == ERROR_NO_ANSWER)
      return "no answer within " + std::to_string(options_.entry.timeoutSeconds) + " s";
    return "dialling " + options_.entry.phone + " failed";
  }

  int Fail(const std::string& problem, DWORD error) {
    if (error != ERROR_USER_DISCONNECTION) {
      Complain(options_.entry, problem, error);
      log_.Error(problem, error);
      record_.problem = problem;
    }
    return Finish(error);
  }

  // The line and the interface go first, so a record that says the attempt
  // is over also means the line is free for the next one.
  int Finish(DWORD error) {
    // Whoever ended the link is named, so that nobody takes it for the
    // device hanging up.
    if (error == ERROR_USER_DISCONNECTION) {
      std::string sender = StopSender(options_.stopFd);
      record_.problem = sender.empty() ? "hung up" : "hung up by " + sender;
      log_.Step(record_.problem);
    }
    tun_.Close();
    line_.Close();
    DWORD state = record_.state == RASCS_Connected || error == ERROR_USER_DISCONNECTION
                      ? RASCS_Disconnected
                      : record_.state;
    record_.interface.clear();
    Publish(state, error);
    return error == ERROR_USER_DISCONNECTION ? 0 : 1;
  }

  // The dialler may be long gone once the link is up.
  static void QuietStderr() {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }

  const ConnectionOptions& options_;
  int readyFd_;
  LinkRecord record_;
  AttemptLog log_;
  SerialLine line_;
  TunInterface tun_;
  bool publishFailed_ = false;
};

}  // namespace

int RunConnection(const ConnectionOptions& options) { return Connection(options).Run(); }

}  // namespace corvane::dialup
