/*
 * Provides the pieces a link test assembles. These are a raw pseudo-terminal line, a scripted
 * modem answering AT commands on its master side, and a forked simulated device. The device enters
 * a network namespace, brings up a TUN interface, serves pages on port 80 and pumps frames between
 * the line and the interface. A slirp peer is the alternative far end, and scoped helpers enter a
 * namespace or set an environment variable. Child processes are ended by their owning object's
 * destructor.
 */
#include "link_testbed.h"

#include "child_output.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "dialup/event_wait.h"
#include "dialup/link_client.h"
#include "dialup/link_record.h"
#include "dialup/monotonic_clock.h"
#include "dialup/packet_pump.h"
#include "dialup/tun_interface.h"
#include "greeting_line.h"

namespace corvane::dialup::testbed {
namespace {

// Retries after EINTR and EAGAIN, polling up to 100 ms for writability, so it works on the
// non-blocking pty master.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void SetCloexec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

}  // namespace

// Computed once per process. The namespace reason is checked before the TUN device.
const std::string& UnavailableReason() {
  static const std::string reason = []() -> std::string {
    if (const std::string& why = corvane::netns::UnavailableReason(); !why.empty()) return why;
    if (access("/dev/net/tun", R_OK | W_OK) != 0) return "/dev/net/tun is missing";
    return "";
  }();
  return reason;
}

// Reads the child's output until end of file. The deadline covers the whole run and is converted
// to milliseconds each round; when it passes or poll fails, the child gets SIGKILL. Returns the
// exit code, or -1 when the child did not start or ended by a signal.
int Run(const std::vector<std::string>& argv, std::string* output, int timeoutSeconds) {
  const corvane::testing::ChildWithOutput child = corvane::testing::StartWithOutput(argv);
  if (child.pid < 0) return -1;
  std::string text;
  std::int64_t deadline = MonotonicNs() + std::int64_t{timeoutSeconds} * 1000000000;
  for (;;) {
    int left = static_cast<int>((deadline - MonotonicNs()) / 1000000);
    pollfd p{child.output, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) {
      kill(child.pid, SIGKILL);
      break;
    }
    char buffer[4096];
    ssize_t n = read(child.output, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Saves the calling thread's namespace before switching. /proc/thread-self means only this thread
// moves, and the destructor moves it back.
InNamespace::InNamespace(const NetNamespace& ns) {
  saved_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  int fd = open(ns.path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || setns(fd, CLONE_NEWNET) != 0)
    throw std::runtime_error("cannot enter " + ns.path() + ": " + std::strerror(errno));
  close(fd);
}

InNamespace::~InNamespace() {
  setns(saved_, CLONE_NEWNET);
  close(saved_);
}

// Records whether the variable existed, so that the destructor restores the old value or removes
// the variable.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (old) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

// Raw mode removes echo and line editing on the line. The master is non-blocking for FakeModem's
// reads and WriteAll.
PtyLine::PtyLine() {
  char name[256];
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  SetCloexec(master_);
  SetCloexec(slave_);
  fcntl(master_, F_SETFL, O_NONBLOCK);
  slavePath_ = name;
}

PtyLine::~PtyLine() {
  CloseMaster();
  if (slave_ >= 0) close(slave_);
}

void PtyLine::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

FakeModem::FakeModem(int masterFd, std::string dialAnswer, int delayMs)
    : fd_(masterFd), answer_(std::move(dialAnswer)), delayMs_(delayMs) {
  thread_ = std::thread([this] { Serve(); });
}

// Serve checks stop_ between polls of at most 20 ms and between 10 ms delay steps, so join returns
// soon after.
FakeModem::~FakeModem() {
  stop_ = true;
  thread_.join();
}

std::vector<std::string> FakeModem::Commands() {
  std::lock_guard lock(mutex_);
  return commands_;
}

// Splits input on CR. Each command is recorded and echoed, and anything not starting with ATD gets
// OK. An ATD with an empty answer gets no reply, and serving goes on.
void FakeModem::Serve() {
  std::string pending;
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
    char buffer[256];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) continue;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (auto cr = pending.find('\r'); cr != std::string::npos; cr = pending.find('\r')) {
      std::string command = pending.substr(0, cr);
      pending.erase(0, cr + 1);
      {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
      }
      // Echo on, as modems come out of the box.
      WriteAll(fd_, command + "\r");
      if (!command.starts_with("ATD")) {
        WriteAll(fd_, "\r\nOK\r\n");
      } else if (!answer_.empty()) {
        // Waits delayMs_ in 10 ms steps, so stopping during the delay is noticed.
        for (int waited = 0; waited < delayMs_ && !stop_; waited += 10) usleep(10000);
        WriteAll(fd_, "\r\n" + answer_ + "\r\n");
        return;  // from here on the line carries the link
      }
    }
  }
}

namespace {

// The path is the text between "GET " and the next space. A request that is not a GET has an empty
// path, which like any unknown path gets 404.
std::string HttpResponse(const std::map<std::string, std::string>& pages,
                         const std::string& request) {
  std::string path;
  if (request.starts_with("GET ")) path = request.substr(4, request.find(' ', 4) - 4);
  auto page = pages.find(path);
  if (page == pages.end()) return "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
  return "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(page->second.size()) + "\r\nConnection: close\r\n\r\n" + page->second;
}

// Handles one client at a time and reads until a blank line or 16384 bytes. It never returns; it
// runs in a detached thread until the device process exits.
void ServeWeb(int listener, const std::map<std::string, std::string>& pages) {
  for (;;) {
    int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    WriteAll(client, HttpResponse(pages, request));
    close(client);
  }
}

// Binds port 80 on `address`, so that address must already exist, and RunDevice calls this after
// the TUN interface is up. Returns -1 when bind or listen fails.
int Listen(const std::string& address) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(80);
  inet_pton(AF_INET, address.c_str(), &in.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0 || listen(fd, 8) != 0) return -1;
  return fd;
}

// Runs in the forked child and never returns. Exit codes are 3 for the namespace, 4 for TUN and 5
// for listen. After a namespace failure no line is written, so the parent reads empty text.
[[noreturn]] void RunDevice(const std::string& nsPath, int masterFd, const std::string& address,
                            const std::string& peer,
                            const std::map<std::string, std::string>& pages, bool greeting,
                            int readyFd) {
  int stopFd = OpenStopSignals();
  int nsFd = open(nsPath.c_str(), O_RDONLY);
  if (nsFd < 0 || setns(nsFd, CLONE_NEWNET) != 0) _exit(3);
  TunInterface tun;
  std::string problem;
  if (tun.Create({"dev0", address, peer, 1006}, problem) != 0) {
    WriteAll(readyFd, "tun: " + problem + "\n");
    _exit(4);
  }
  int listener = Listen(address);
  if (listener < 0) {
    WriteAll(readyFd, "listen failed\n");
    _exit(5);
  }
  // `pages` is captured by reference, which is possible because this function never returns and
  // the thread ends with the process.
  std::thread([listener, &pages] { ServeWeb(listener, pages); }).detach();
  // "ready" is sent only after the interface, the listener and the web thread exist.
  WriteAll(readyFd, "ready\n");
  close(readyFd);
  std::unique_ptr<corvane::demo::GreetingLine> greeter;
  if (greeting) greeter = std::make_unique<corvane::demo::GreetingLine>(masterFd, corvane::demo::kGreeting);
  PumpSettings settings;
  // Uses the same 1006 that is passed to Create.
  settings.maxFrame = ReceiveLimit(1006);
  settings.interfaceOffloadHeader = tun.HasOffloadHeader();
  RunPacketPump(greeter ? greeter->pumpFd() : masterFd, tun.fd(), stopFd, settings);
  _exit(0);
}

}  // namespace

// Waits for exactly "ready\n". Anything else, such as "listen failed\n" or nothing, kills and
// reaps the child and throws with that text.
Device::Device(const NetNamespace& ns, int masterFd, const std::string& address,
               const std::string& peer, const std::map<std::string, std::string>& pages,
               bool greeting) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    RunDevice(ns.path(), masterFd, address, peer, pages, greeting, ready[1]);
  }
  close(ready[1]);
  const std::string word = corvane::testing::ReadFirstLine(ready[0], 10000);
  close(ready[0]);
  if (word != "ready\n") {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("the simulated device did not start: " + word);
  }
}

// Sends SIGTERM and checks up to 200 times at 10 ms, about 2 s, then sends SIGKILL.
Device::~Device() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string SlirpPeer::UnavailableReason() {
  if (access(kProgram, X_OK) != 0) return std::string(kProgram) + " is missing (Debian package slirp)";
  return "";
}

// The child enters the namespace, starts a new session and makes the blocking master its stdin,
// stdout and stderr. The parent does not wait for slirp to be ready.
SlirpPeer::SlirpPeer(const NetNamespace& ns, int masterFd) {
  std::string nsPath = ns.path(), home = home_.Path();
  pid_ = fork();
  if (pid_ == 0) {
    int nsFd = open(nsPath.c_str(), O_RDONLY);
    if (nsFd < 0 || setns(nsFd, CLONE_NEWNET) != 0) _exit(3);
    setsid();
    // slirp talks on its standard descriptors, blocking, as on a login line.
    fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) & ~O_NONBLOCK);
    for (int fd = 0; fd < 3; ++fd) dup2(masterFd, fd);
    setenv("HOME", home.c_str(), 1);  // slirp reads and writes its files there
    execl(kProgram, kProgram, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

SlirpPeer::~SlirpPeer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// Deterministic: the same size gives the same bytes every run, so a receiver can rebuild the
// pattern and compare.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  std::uint32_t x = 2463534242u;  // xorshift: every byte value, no short period
  for (char& c : text) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return text;
}

// Hangs up only the recorded entries whose connection process is still alive, allowing 3000 for
// each. Does nothing without a runtime directory.
void HangUpEverything() {
  std::string dir = RuntimeDirectory();
  if (dir.empty()) return;
  for (const auto& r : ReadAllRecords(dir)) {
    if (ConnectionProcessAlive(dir, r.entry)) HangUpEntry(r.entry, 3000);
  }
}

}  // namespace corvane::dialup::testbed
