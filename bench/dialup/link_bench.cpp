// dialup_bench [poll] [dial] [pump] [greeting]: figures for dial-up links
// over a pty pair between two network namespaces made here (root only);
// without arguments, all four.
//   1. CPU of the launcher's poll loop (status queries back to back, as the
//      launcher makes them) during a 5-second modem dial, against a loop of
//      queries that never wait, in the same run, and beside what a bare
//      sleep and wake-up costs this thread on this machine.
//   2. RasDialA to RASCS_Connected on a direct line, how long after the
//      connection process published "connected" the poll loop saw it, and
//      from the hang-up until the connection process has ended.
//   3. Throughput of downloads over the link, and the connection process's
//      CPU and read and write calls per MiB moved.
//   4. A device that greets its line and glues its first reply to the
//      greeting: RasDialA to the first answered probe, and to the end of the
//      launcher's three probes (its path from OK to the browser, windows
//      aside), without and with the greeting, with the receiver's recovery
//      and with a dialogue; beside the same link assembled here from the
//      service's parts with recovery on and off.
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <future>
#include <thread>

#include "dialup/descriptor_wait.h"
#include "dialup/ipv4_packet.h"
#include "dialup/link_client.h"
#include "dialup/link_record.h"
#include "dialup/monotonic_clock.h"
#include "dialup/packet_pump.h"
#include "dialup/phonebook.h"
#include "dialup/serial_line.h"
#include "dialup/tun_interface.h"
#include "dialup/event_wait.h"
#include "dialup/descriptor_wait.h"
#include "launcher/reachability_probe.h"
#include "http_get.h"
#include "link_testbed.h"
#include "private_records.h"
#include "win32/ras.h"

namespace {

using namespace corvane::dialup;
using namespace corvane::dialup::testbed;

constexpr const char* kPc = "10.213.9.1";
constexpr const char* kDevice = "10.213.9.2";

std::int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Time a process ("PID") or one of this process's threads ("self/task/TID")
// has spent on a processor, from the scheduler's statistics.
std::int64_t ScheduledCpuNs(const std::string& who) {
  std::ifstream in("/proc/" + who + "/schedstat");
  std::int64_t ns = 0;
  in >> ns;
  return ns;
}

std::int64_t ProcessCpuNs(pid_t pid) {
  return ScheduledCpuNs(std::to_string(pid));
}

void OnDial(UINT, RASCONNSTATE, DWORD) {}

HRASCONN Dial(const std::string& entry) {
  RASDIALPARAMSA params{};
  params.dwSize = sizeof params;
  entry.copy(params.szEntryName, RAS_MaxEntryName);
  HRASCONN handle = nullptr;
  RasDialA(nullptr, nullptr, &params, 0, reinterpret_cast<LPVOID>(&OnDial), &handle);
  return handle;
}

struct Bench {
  // Root's links are recorded in /run/corvane: the bench's own, empty one.
  PrivateRecordFolder records;
  corvane::testing::TempDir home;
  ScopedEnv config{"XDG_CONFIG_HOME", home.File("config")};
  NetNamespace pc{"bench-pc"};
  NetNamespace device{"bench-dev"};
  std::unique_ptr<InNamespace> inPc = std::make_unique<InNamespace>(pc);
  std::string phonebook;

  Bench() = default;
  ~Bench() {
    HangUpEverything();
    inPc.reset();
  }

  void AddEntry(const std::string& name, const std::string& line, const std::string& extra = "") {
    phonebook += "[" + name + "]\ndevice=" + line + "\nlocal=" + kPc + "\nremote=" + kDevice +
                 "\n" + extra + "\n";
    home.Write("config/corvane/phonebook.ini", phonebook);
  }
};

// The launcher's loop; `wait` false makes every query answer at once, which
// is what a service without the short wait would cost.
struct LoopFigures {
  double seconds = 0;
  double cpuSeconds = 0;
  long queries = 0;
  bool connected = false;
};

LoopFigures PollUntilConnected(HRASCONN handle, bool wait, LinkHandle link) {
  LoopFigures f;
  std::int64_t start = MonotonicNs(), cpu = ThreadCpuNs();
  RASCONNSTATUSA status{};
  status.dwSize = sizeof status;
  for (;;) {
    DWORD state = 0, error = 0;
    if (wait) {
      RasGetConnectStatusA(handle, &status);
      state = status.rasconnstate;
      error = status.dwError;
    } else {
      LinkStatus s;
      TheLinkClient().Status(link, &s, 0);
      state = s.state;
      error = s.error;
    }
    ++f.queries;
    if (state == RASCS_Connected) {
      f.connected = true;
      break;
    }
    if (error != 0 && error != PENDING) break;
  }
  f.seconds = static_cast<double>(MonotonicNs() - start) / 1e9;
  f.cpuSeconds = static_cast<double>(ThreadCpuNs() - cpu) / 1e9;
  return f;
}

// CPU of this thread for one 50 ms sleep and wake-up with nothing else done:
// the share of the kernel and the machine in a query that waits, which no
// status query can go below (median of 20).
double SleepAndWakeUs() {
  std::vector<std::int64_t> cpu;
  for (int i = 0; i < 20; ++i) {
    const std::int64_t before = ThreadCpuNs();
    PollUntil({}, MonotonicNs() + 50 * 1000000);
    cpu.push_back(ThreadCpuNs() - before);
  }
  std::sort(cpu.begin(), cpu.end());
  return static_cast<double>(cpu[cpu.size() / 2]) / 1e3;
}

void PollLoopCpu(Bench& bench) {
  std::printf("1. launcher poll loop during a 5 s modem dial\n");
  const double floorUs = SleepAndWakeUs();
  LoopFigures figures[2];
  for (int tight = 0; tight < 2; ++tight) {
    PtyLine line;
    FakeModem modem(line.master(), "CONNECT 115200", 5000);
    std::string entry = tight ? "Tight" : "Waiting";
    bench.AddEntry(entry, line.slavePath(), "phone=5551234\n");
    LinkHandle link = 0;
    HRASCONN handle = nullptr;
    if (tight) TheLinkClient().Dial({entry, "", ""}, &link);
    else handle = Dial(entry);
    figures[tight] = PollUntilConnected(handle, !tight, link);
    if (tight) TheLinkClient().HangUp(link);
    else RasHangUpA(handle);
    HangUpEntry(entry, 3000);
  }
  const char* names[2] = {"with the status query's short wait", "queries that never wait"};
  for (int i = 0; i < 2; ++i) {
    const LoopFigures& f = figures[i];
    std::printf("   %-36s %5.2f s, %7ld queries, CPU %.3f s = %5.2f%% of one core%s\n", names[i],
                f.seconds, f.queries, f.cpuSeconds, 100 * f.cpuSeconds / f.seconds,
                f.connected ? "" : "  (NOT CONNECTED)");
  }
  double share0 = figures[0].cpuSeconds / figures[0].seconds;
  double share1 = figures[1].cpuSeconds / figures[1].seconds;
  std::printf("   ratio of CPU shares (tight / waiting): %.0fx\n", share0 > 0 ? share1 / share0 : 0.0);
  const LoopFigures& waiting = figures[0];
  std::printf("   a 50 ms sleep and wake-up of this thread alone: %.1f us of CPU (the floor of a query that waits)\n",
              floorUs);
  std::printf("   the launcher's loop: %.3f%% of one core, %.1f us of CPU per query   goal: at most 0.1%%\n",
              100 * share0, waiting.queries ? 1e6 * waiting.cpuSeconds / waiting.queries : 0.0);
}

void DialTimes(Bench& bench) {
  constexpr int kDials = 20;
  PtyLine line;
  bench.AddEntry("Direct", line.slavePath());
  std::vector<double> toConnected, seenAfter, downAfter;
  for (int i = 0; i < kDials; ++i) {
    std::int64_t start = MonotonicNs();
    HRASCONN handle = Dial("Direct");
    LoopFigures f = PollUntilConnected(handle, true, 0);
    std::int64_t seen = MonotonicNs();
    auto record = ReadRecord(RuntimeDirectory(), "Direct");
    if (f.connected && record) {
      toConnected.push_back(static_cast<double>(seen - start) / 1e6);
      seenAfter.push_back(static_cast<double>(seen - record->changedNs) / 1e6);
    }
    std::int64_t hangUp = MonotonicNs();
    RasHangUpA(handle);
    HangUpEntry("Direct", 3000);
    if (f.connected) downAfter.push_back(static_cast<double>(MonotonicNs() - hangUp) / 1e6);
  }
  auto report = [](const char* what, std::vector<double> v, const char* goal) {
    if (v.empty()) {
      std::printf("   %-44s no dial connected\n", what);
      return;
    }
    std::sort(v.begin(), v.end());
    std::printf("   %-44s median %7.2f ms, max %7.2f ms (%zu dials)%s\n", what, v[v.size() / 2],
                v.back(), v.size(), goal);
  };
  std::printf("2. direct line, no modem\n");
  report("RasDialA to connected seen by the loop", toConnected, "");
  report("link up (published) to seen by the loop", seenAfter, "   goal: under 20 ms");
  report("hang-up to the connection process's end", downAfter, "");
}

// Read and write calls a process has made, from its I/O accounting.
struct SystemCalls {
  std::int64_t reads = 0, writes = 0;
};

SystemCalls ProcessSystemCalls(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  SystemCalls calls;
  std::string key;
  std::int64_t value = 0;
  while (in >> key >> value) {
    if (key == "syscr:") calls.reads = value;
    if (key == "syscw:") calls.writes = value;
  }
  return calls;
}

void JoinedAgainstSingle(Bench& bench, const std::string& body);

// Downloads through a link that RasDialA brought up: the connection
// process's CPU is what a user's machine spends.
void DownloadsThroughService(Bench& bench, const std::string& body) {
  constexpr int kDownloads = 5;
  const std::size_t kSize = body.size();
  PtyLine line;
  Device device(bench.device, line.master(), kDevice, kPc, {{"/big.bin", body}});
  bench.AddEntry("Fast", line.slavePath());
  HRASCONN handle = Dial("Fast");
  if (!PollUntilConnected(handle, true, 0).connected) {
    std::printf("3. throughput: the link did not come up\n");
    return;
  }
  auto record = ReadRecord(RuntimeDirectory(), "Fast");
  const double mib = static_cast<double>(kSize) / (1 << 20);
  std::printf("3. %d downloads of %.0f MiB over the pty line (speed setting 115200, a pty is not paced)\n",
              kDownloads, mib);
  std::vector<double> cpuPerMiB;
  for (int i = 0; i < kDownloads; ++i) {
    std::int64_t cpu = ProcessCpuNs(record->pid), start = MonotonicNs();
    SystemCalls before = ProcessSystemCalls(record->pid);
    auto got = HttpGet(std::string("http://") + kDevice + "/big.bin", 60000);
    double seconds = static_cast<double>(MonotonicNs() - start) / 1e9;
    double cpuMs = static_cast<double>(ProcessCpuNs(record->pid) - cpu) / 1e6;
    SystemCalls after = ProcessSystemCalls(record->pid);
    if (!got || *got != body) {
      std::printf("   the download failed or arrived changed\n");
      break;
    }
    cpuPerMiB.push_back(cpuMs / mib);
    std::printf("   %.2f s, %5.1f MiB/s; connection process CPU %5.1f ms, %4.0f reads and %4.0f writes per MiB\n",
                seconds, mib / seconds, cpuMs / mib, static_cast<double>(after.reads - before.reads) / mib,
                static_cast<double>(after.writes - before.writes) / mib);
  }
  if (!cpuPerMiB.empty()) {
    std::sort(cpuPerMiB.begin(), cpuPerMiB.end());
    std::printf("   median CPU %.1f ms per MiB   goal: at most 5 ms\n", cpuPerMiB[cpuPerMiB.size() / 2]);
  }
  RasHangUpA(handle);
  HangUpEntry("Fast", 3000);
}

// The kernel's share alone: this thread reads `bytes` from a pty line
// opened as the link opens it, while another writes them to the far end as
// fast as the line takes them, and throws them away. No process that reads
// the line can spend less.
void BareLineReader(std::size_t bytes) {
  PtyLine line;
  Entry entry;
  entry.device = line.slavePath();
  SerialLine serial;
  std::string problem;
  if (serial.Open(entry, problem)) {
    std::printf("   the bare reader could not open the line: %s\n", problem.c_str());
    return;
  }
  const int master = line.master();
  std::thread writer([master, bytes] {
    const std::string block(64 * 1024, 'x');
    for (std::size_t sent = 0; sent < bytes;) {
      pollfd p{master, POLLOUT, 0};
      poll(&p, 1, 1000);
      const ssize_t n = write(master, block.data(), std::min(block.size(), bytes - sent));
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
  });
  const std::int64_t before = ThreadCpuNs();
  std::size_t got = 0;
  RepeatedWait waiter;
  for (std::uint8_t buffer[65536]; got < bytes;) {
    pollfd p{serial.fd(), POLLIN, 0};
    if (waiter.Wait(std::span(&p, 1), MonotonicNs() + 5000000000) <= 0) break;
    for (ssize_t n; (n = read(serial.fd(), buffer, sizeof buffer)) > 0;) got += static_cast<std::size_t>(n);
  }
  const double ms = static_cast<double>(ThreadCpuNs() - before) / 1e6;
  writer.join();
  std::printf("   a bare reader of the same kind of line: %.1f ms of CPU per MiB, the kernel's tty path alone\n",
              ms / (static_cast<double>(got) / (1 << 20)));
}

void Throughput(Bench& bench) {
  const std::string body = Pattern(16 << 20);
  DownloadsThroughService(bench, body);
  JoinedAgainstSingle(bench, body);
  BareLineReader(body.size());
}

struct ProbeTimes {
  double firstAnsweredMs = -1;  // -1: no probe answered
  double threeProbesMs = 0;
};

// The launcher's three probes, timed from `startNs`.
ProbeTimes ProbeLikeLauncher(std::int64_t startNs) {
  ProbeTimes t;
  for (int probe = 0; probe < 3; ++probe) {
    int answered = PingDevice(kDevice);
    double now = static_cast<double>(MonotonicNs() - startNs) / 1e6;
    if (answered && t.firstAnsweredMs < 0) t.firstAnsweredMs = now;
  }
  t.threeProbesMs = static_cast<double>(MonotonicNs() - startNs) / 1e6;
  return t;
}

// Through the service: RasDialA, the launcher's wait, its probes.
ProbeTimes ThroughService(Bench& bench, bool greeting, const std::string& extra) {
  static int n = 0;
  std::string entry = "Greet" + std::to_string(++n);
  PtyLine line;
  Device device(bench.device, line.master(), kDevice, kPc, {}, greeting);
  bench.AddEntry(entry, line.slavePath(), extra);
  std::int64_t start = MonotonicNs();
  HRASCONN handle = Dial(entry);
  ProbeTimes t;
  if (PollUntilConnected(handle, true, 0).connected) t = ProbeLikeLauncher(start);
  RasHangUpA(handle);
  HangUpEntry(entry, 3000);
  return t;
}

// Line, interface and pump as the connection process runs them, made here
// from the service's parts, so that recovery and joining can be switched
// off; the pump runs in a thread of its own until the link is destroyed.
class InProcessLink {
 public:
  InProcessLink(PtyLine& line, bool recovery, bool joining) {
    Entry entry;
    entry.device = line.slavePath();
    entry.local = kPc;
    entry.remote = kDevice;
    std::string problem;
    if (serial_.Open(entry, problem) || tun_.Create({"", kPc, kDevice, entry.mtu, joining}, problem) ||
        pipe(stop_) != 0) {
      std::fprintf(stderr, "dialup_bench: %s\n", problem.c_str());
      return;
    }
    settings_.maxFrame = ReceiveLimit(entry.mtu);
    settings_.local = recovery ? ParseIPv4(kPc).value_or(0) : 0;
    settings_.interfaceOffloadHeader = tun_.HasOffloadHeader();
    std::promise<pid_t> started;
    thread_ = std::thread([this, &started] {
      started.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
      RunPacketPump(serial_.fd(), tun_.fd(), stop_[0], settings_);
    });
    pumpThread_ = started.get_future().get();
  }
  ~InProcessLink() {
    if (thread_.joinable()) {
      (void)!write(stop_[1], "x", 1);
      thread_.join();
    }
    for (int fd : stop_) if (fd >= 0) close(fd);
  }
  bool up() const { return thread_.joinable(); }
  // CPU the pump's thread has used so far.
  std::int64_t PumpCpuNs() const { return ScheduledCpuNs("self/task/" + std::to_string(pumpThread_)); }

 private:
  SerialLine serial_;
  TunInterface tun_;
  PumpSettings settings_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  pid_t pumpThread_ = 0;
};

ProbeTimes InProcess(Bench& bench, bool greeting, bool recovery) {
  PtyLine line;
  Device device(bench.device, line.master(), kDevice, kPc, {}, greeting);
  std::int64_t start = MonotonicNs();
  InProcessLink link(line, recovery, true);
  return link.up() ? ProbeLikeLauncher(start) : ProbeTimes{};
}

// The pump's CPU per MiB downloaded, in this process, with runs of TCP
// segments joined into one write and with one packet per write.
void JoinedAgainstSingle(Bench& bench, const std::string& body) {
  const double mib = static_cast<double>(body.size()) / (1 << 20);
  double perMiB[2] = {0, 0};
  for (bool joining : {true, false}) {
    PtyLine line;
    Device device(bench.device, line.master(), kDevice, kPc, {{"/big.bin", body}});
    InProcessLink link(line, true, joining);
    std::vector<double> runs;
    for (int i = 0; link.up() && i < 3; ++i) {
      const std::int64_t cpu = link.PumpCpuNs();
      auto got = HttpGet(std::string("http://") + kDevice + "/big.bin", 60000);
      if (!got || *got != body) break;
      runs.push_back(static_cast<double>(link.PumpCpuNs() - cpu) / 1e6 / mib);
    }
    if (runs.empty()) {
      std::printf("   the in-process link did not carry the download\n");
      return;
    }
    std::sort(runs.begin(), runs.end());
    perMiB[joining ? 0 : 1] = runs[runs.size() / 2];
  }
  std::printf("   the same pump in this process: %.1f ms of CPU per MiB with segments joined, %.1f ms one packet "
              "per write (%.2fx)\n", perMiB[0], perMiB[1], perMiB[1] / perMiB[0]);
}

void GreetingFirstProbe(Bench& bench) {
  constexpr int kRuns = 5;
  std::printf("4. first probe against a device that greets its line (%d runs each, medians)\n", kRuns);
  std::printf("   %-52s %14s %16s\n", "", "first answered", "three probes");
  const std::string dialogue = "send0=\\r\\c\nexpect1=Device ready ...\\r\\n\n";
  struct Row {
    const char* name;
    std::function<ProbeTimes()> run;
  } rows[] = {
      {"RasDialA, no greeting", [&] { return ThroughService(bench, false, ""); }},
      {"RasDialA, greeting (recovered)", [&] { return ThroughService(bench, true, ""); }},
      {"RasDialA, greeting, dialogue waits for it", [&] { return ThroughService(bench, true, dialogue); }},
      {"parts in this process, no greeting, recovery on", [&] { return InProcess(bench, false, true); }},
      {"parts in this process, greeting, recovery on", [&] { return InProcess(bench, true, true); }},
      {"parts in this process, no greeting, recovery off", [&] { return InProcess(bench, false, false); }},
      {"parts in this process, greeting, recovery off", [&] { return InProcess(bench, true, false); }},
  };
  for (const Row& row : rows) {
    std::vector<double> first, three;
    int unanswered = 0;
    for (int i = 0; i < kRuns; ++i) {
      ProbeTimes t = row.run();
      if (t.firstAnsweredMs < 0) ++unanswered;
      else first.push_back(t.firstAnsweredMs);
      three.push_back(t.threeProbesMs);
    }
    std::sort(first.begin(), first.end());
    std::sort(three.begin(), three.end());
    char firstText[32] = "none answered";
    if (!first.empty()) std::snprintf(firstText, sizeof firstText, "%8.1f ms", first[first.size() / 2]);
    std::printf("   %-52s %14s %13.1f ms%s\n", row.name, firstText, three[three.size() / 2],
                unanswered ? "  (some runs unanswered)" : "");
  }
  std::printf("   target: with the greeting within 1.5x of the time without it\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string& why = UnavailableReason(); !why.empty()) {
    std::fprintf(stderr, "dialup_bench: %s\n", why.c_str());
    return 1;
  }
  const struct {
    const char* name;
    void (*run)(Bench&);
  } parts[] = {{"poll", PollLoopCpu}, {"dial", DialTimes}, {"pump", Throughput}, {"greeting", GreetingFirstProbe}};
  std::vector<std::string> wanted(argv + 1, argv + argc);
  for (const std::string& name : wanted) {
    if (std::none_of(std::begin(parts), std::end(parts), [&](const auto& p) { return name == p.name; })) {
      std::fprintf(stderr, "usage: dialup_bench [poll] [dial] [pump] [greeting] (none: all)\n");
      return 2;
    }
  }
  Bench bench;
  for (const auto& part : parts) {
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), part.name) != wanted.end()) part.run(bench);
  }
  return 0;
}
