// corvane-demo-device: a device that speaks IP over a serial line, for the
// demo. It makes a pseudo-terminal pair and keeps the master side as its
// serial port, puts its address on a TUN interface, answers ICMP echo (the
// kernel does) and serves its home pages on port 80. Run it inside a
// network namespace of its own, as root:
//   corvane-demo-device [--wake-ms N] [--greeting] [--speed N] ADDRESS PEER
// --wake-ms N: echo requests go unanswered for N ms after the first packet
// arrives, as from a device that the call woke up.
// --greeting: when the first bytes arrive from the line, the device prints a
// banner, and sends its first packet right after it with no END in front,
// as SLIP hosts that greet their line do. A dial-up entry can wait for the
// banner's last line (send0=\r, expect1=Device ready ...\r\n), or leave
// it to the receiver, which recovers that first packet.
// --speed N: the device's line runs at N bit/s. While the PC side's line
// speed differs, every byte arriving or leaving turns to noise, as on a real
// line at the wrong speed, and nothing gets through.
// Once everything is up it prints one line, "ready /dev/pts/N", naming the
// line a dial-up entry on the PC side opens. It runs until SIGTERM, SIGINT
// or SIGHUP.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "dialup/event_wait.h"
#include "dialup/packet_pump.h"
#include "dialup/tun_interface.h"
#include "dialup/serial_line.h"
#include "greeting_line.h"
#include "slow_wake.h"
#include "web_server.h"
#include "wrong_speed_line.h"

namespace {

constexpr unsigned kMtu = 1006;

struct SerialPort {
  int master = -1;
  int slave = -1;  // held open so the port never reads as hung up between calls
  std::string slavePath;
};

bool OpenSerialPort(SerialPort& port, std::string& problem) {
  char name[256] = {};
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&port.master, &port.slave, name, &raw, nullptr) != 0) {
    problem = std::string("cannot make a pseudo-terminal pair: ") + std::strerror(errno);
    return false;
  }
  fcntl(port.master, F_SETFD, FD_CLOEXEC);
  fcntl(port.slave, F_SETFD, FD_CLOEXEC);
  fcntl(port.master, F_SETFL, fcntl(port.master, F_GETFL) | O_NONBLOCK);
  port.slavePath = name;
  return true;
}

const char* Why(corvane::dialup::PumpEnd end) {
  switch (end) {
    case corvane::dialup::PumpEnd::Stopped: return "stopped";
    case corvane::dialup::PumpEnd::LineLost: return "the serial line was lost";
    case corvane::dialup::PumpEnd::LineError: return "the serial line failed";
    case corvane::dialup::PumpEnd::InterfaceError: return "the network interface failed";
  }
  return "ended";
}

int Fail(const std::string& problem) {
  std::fprintf(stderr, "corvane-demo-device: %s\n", problem.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  long wakeMs = 0;
  bool greeting = false;
  unsigned speed = 0;  // none: any speed works
  bool badSpeed = false;
  for (bool options = true; options && argc > 1;) {
    if (argc >= 3 && std::strcmp(argv[1], "--speed") == 0) {
      char* end = nullptr;
      unsigned long value = std::strtoul(argv[2], &end, 10);
      badSpeed = *end != '\0' || value > 4000000 || corvane::dialup::SpeedConstant(static_cast<unsigned>(value)) == 0;
      speed = static_cast<unsigned>(value);
      argv += 2;
      argc -= 2;
    } else if (argc >= 3 && std::strcmp(argv[1], "--wake-ms") == 0) {
      char* end = nullptr;
      wakeMs = std::strtol(argv[2], &end, 10);
      if (*end != '\0' || wakeMs < 0 || wakeMs > 600000) wakeMs = -1;
      argv += 2;
      argc -= 2;
    } else if (std::strcmp(argv[1], "--greeting") == 0) {
      greeting = true;
      ++argv;
      --argc;
    } else {
      options = false;
    }
  }
  if (argc != 3 || wakeMs < 0 || badSpeed) {
    std::fputs("usage: corvane-demo-device [--wake-ms N] [--greeting] [--speed N] ADDRESS PEER"
               "   (in the device's network namespace)\n",
               stderr);
    return 2;
  }
  const std::string address = argv[1];
  const std::string peer = argv[2];
  // Before any thread starts, so that every thread leaves the stop signals
  // to the signalfd.
  int stopFd = corvane::dialup::OpenStopSignals();
  // Whoever started the device may stop reading its standard output once it
  // said "ready"; a later "served" line must not end the device then.
  std::signal(SIGPIPE, SIG_IGN);

  std::string problem;
  SerialPort port;
  if (!OpenSerialPort(port, problem)) return Fail(problem);
  corvane::dialup::TunInterface tun;
  if (tun.Create({"dev0", address, peer, kMtu}, problem) != 0) return Fail(problem);
  if (wakeMs > 0 && !corvane::demo::AnswerEchoOnlyAfter("dev0", std::chrono::milliseconds(wakeMs), problem)) {
    return Fail(problem);
  }
  int listener = corvane::demo::ListenOn(address, 80, problem);
  if (listener < 0) return Fail(problem);
  std::thread(corvane::demo::ServeForever, listener).detach();

  std::printf("ready %s\n", port.slavePath.c_str());
  std::fflush(stdout);
  // From the line inwards: the speed the line runs at, then the banner.
  int line = port.master;
  std::unique_ptr<corvane::demo::WrongSpeedLine> speedGate;
  if (speed != 0) {
    speedGate = std::make_unique<corvane::demo::WrongSpeedLine>(port.master, port.slave, speed);
    if (speedGate->pumpFd() < 0) return Fail("cannot set up the line speed");
    line = speedGate->pumpFd();
  }
  std::unique_ptr<corvane::demo::GreetingLine> greeter;
  if (greeting) {
    greeter = std::make_unique<corvane::demo::GreetingLine>(line, corvane::demo::kGreeting);
    if (greeter->pumpFd() < 0) return Fail("cannot set up the greeting");
    line = greeter->pumpFd();
  }
  corvane::dialup::PumpSettings settings;
  settings.maxFrame = corvane::dialup::ReceiveLimit(kMtu);
  settings.interfaceOffloadHeader = tun.HasOffloadHeader();
  corvane::dialup::PumpEnd end = corvane::dialup::RunPacketPump(line, tun.fd(), stopFd, settings);
  std::fprintf(stderr, "corvane-demo-device: %s\n", Why(end));
  return end == corvane::dialup::PumpEnd::Stopped ? 0 : 1;
}
