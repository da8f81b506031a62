// icmp_probe: the probe's ICMP calls in a process of their own, for tests
// that run them as another user. Arguments: DESTINATION DATA_HEX|- REPLY_SIZE
// TIMEOUT_MS TTL|- PAUSE_MS. Prints the probe's report, then "--- stderr"
// and what the calls wrote on stderr.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "echo_probe.h"

namespace {

// Everything written on stderr from here on lands in a file of our own.
FILE* CaptureStderr() {
  FILE* captured = std::tmpfile();
  if (captured) dup2(fileno(captured), STDERR_FILENO);
  return captured;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: icmp_probe DESTINATION DATA_HEX|- REPLY_SIZE TIMEOUT_MS TTL|- PAUSE_MS\n");
    return 2;
  }
  ProbeRequest request;
  request.destination = argv[1];
  request.data = std::string(argv[2]) == "-" ? "" : Unhex(argv[2]);
  request.replySize = static_cast<DWORD>(std::stoul(argv[3]));
  request.timeoutMs = static_cast<DWORD>(std::stoul(argv[4]));
  if (std::string(argv[5]) != "-") request.ttl = static_cast<UCHAR>(std::stoi(argv[5]));
  request.pauseBeforeSendMs = std::stoi(argv[6]);

  FILE* captured = CaptureStderr();
  if (!captured) return 3;
  const std::string report = SendProbe(request);
  std::fflush(stderr);
  std::printf("%s--- stderr\n", report.c_str());
  std::rewind(captured);
  char chunk[1024];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, captured)) > 0;) {
    std::fwrite(chunk, 1, n, stdout);
  }
  return 0;
}
