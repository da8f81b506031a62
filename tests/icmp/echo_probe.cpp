/*
 * Sends one echo through the ICMP calls and carries what it saw back as text. SendProbe runs in a
 * child, fills a ProbeResult and prints it as two lines; ParseProbe reads the fields back in the
 * same order, with Hex and Unhex carrying the reply data and "-" standing for an empty field.
 * ProbeFrom runs SendProbe inside a namespace, and EchoNetwork::Probe chooses that path or the
 * helper installation by the test parameter. SetUp builds the routes the echo tests expect.
 */
#include "echo_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Fills the bytes past replySize, so any changed byte there shows that IcmpSendEcho wrote beyond
// the size it was given.
constexpr unsigned char kGuard = 0xA5;
constexpr std::size_t kGuardSize = 64;

// The kind of the one ICMP socket this process holds, read from its open
// descriptors: a ping socket is not listed in /proc/net/icmp until its first
// send binds it, so the tables cannot tell right after IcmpCreateFile.
std::string CurrentSocketKind() {
  // Any count other than exactly one socket of one kind falls through to the "unclear" text, which
  // carries both counts into the failing assertion.
  int datagram = 0, raw = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    int type = 0, protocol = 0;
    socklen_t length = sizeof type;
    // Descriptors that are not sockets fail getsockopt and are skipped.
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0) continue;
    length = sizeof protocol;
    if (getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0) continue;
    if (protocol != IPPROTO_ICMP) continue;
    if (type == SOCK_DGRAM) ++datagram;
    if (type == SOCK_RAW) ++raw;
  }
  if (datagram == 0 && raw == 0) return "none";
  if (datagram == 1 && raw == 0) return "datagram";
  if (raw == 1 && datagram == 0) return "raw";
  return "unclear (ping sockets " + std::to_string(datagram) + ", raw " + std::to_string(raw) + ")";
}

}  // namespace

// The child's side: every field on one line, in a fixed order.
std::string SendProbe(const ProbeRequest& request) {
  WSADATA wsa;
  WSAStartup(0x0101, &wsa);
  ProbeResult r;
  HANDLE handle = IcmpCreateFile();
  r.created = handle != INVALID_HANDLE_VALUE;
  if (r.created) r.socketKind = CurrentSocketKind();

  // IcmpSendEcho is told only replySize; the guard bytes follow it. For example, replySize 78
  // gives a 142-byte buffer.
  std::vector<unsigned char> buffer(request.replySize + kGuardSize, kGuard);
  IP_OPTION_INFORMATION options{};
  if (request.ttl) options.Ttl = *request.ttl;
  std::string data = request.data;
  // The pause comes before start is taken, so elapsedMs covers only the send and its wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(request.pauseBeforeSendMs));
  const auto start = std::chrono::steady_clock::now();
  r.count = IcmpSendEcho(handle, AddressOf(request.destination), data.data(),
                         static_cast<WORD>(data.size()), request.ttl ? &options : nullptr,
                         buffer.data(), request.replySize, request.timeoutMs);
  // Read straight after the send, before IcmpCloseHandle can set an error of its own.
  r.lastError = GetLastError();
  r.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
  r.closed = IcmpCloseHandle(handle);

  if (r.count > 0) {
    ICMP_ECHO_REPLY record;
    // Copied out rather than cast, because the byte buffer need not be aligned for the record.
    std::memcpy(&record, buffer.data(), sizeof record);
    r.address = Dotted(record.Address);
    r.status = record.Status;
    r.dataSize = record.DataSize;
    const auto* begin = buffer.data() + sizeof record;
    const auto* end = buffer.data() + request.replySize;
    const auto* at = static_cast<const unsigned char*>(record.Data);
    // Data must point past the record, and its DataSize bytes must end by replySize. Only then are
    // they copied, so a stray pointer is never read.
    r.dataInsideBuffer = at >= begin && at + record.DataSize <= end;
    if (r.dataInsideBuffer) r.data.assign(reinterpret_cast<const char*>(at), record.DataSize);
  }
  r.guardIntact = true;
  for (std::size_t i = request.replySize; i < buffer.size(); ++i) {
    if (buffer[i] != kGuard) r.guardIntact = false;
  }

  std::ostringstream out;
  // The kind sits on a line of its own because "unclear (...)" contains spaces. Empty strings
  // become "-" so that each later >> reads exactly one token.
  out << r.created << ' ' << (r.socketKind.empty() ? "-" : r.socketKind) << '\n'
      << r.count << ' ' << r.lastError << ' ' << (r.address.empty() ? "-" : r.address) << ' '
      << r.status << ' ' << r.dataSize << ' ' << r.dataInsideBuffer << ' ' << Hex(r.data) << ' '
      << r.guardIntact << ' ' << r.elapsedMs << ' ' << r.closed << '\n';
  return out.str();
}

ProbeResult ParseProbe(const std::string& text) {
  ProbeResult r;
  std::istringstream in(text);
  std::string hex;
  in >> r.created;
  in >> std::ws;
  // Skips the space after the flag, then takes the whole first line, spaces included, as the kind.
  std::getline(in, r.socketKind);
  in >> r.count >> r.lastError >> r.address >> r.status >> r.dataSize >> r.dataInsideBuffer >>
      hex >> r.guardIntact >> r.elapsedMs >> r.closed;
  // If any field failed to read, the whole text is kept in failure.
  if (!in) r.failure = "unreadable report: " + text;
  if (r.address == "-") r.address.clear();
  // Hex writes "-" for no data, so it maps back to an empty string.
  r.data = hex == "-" ? "" : Unhex(hex);
  return r;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text.empty() ? "-" : text;
}

std::string Unhex(const std::string& text) {
  std::string bytes;
  // A trailing odd digit is dropped.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string KindName(SocketKind kind) {
  switch (kind) {
    case SocketKind::Datagram:
      return "Datagram";
    case SocketKind::Raw:
      return "Raw";
    case SocketKind::Helper:
      break;
  }
  return "Helper";
}

void SelectSocketKind(const corvane::netns::Namespace& ns, SocketKind kind) {
  // Ping sockets are allowed when the caller's group lies in the low–high range. "1 0" has low
  // above high, so no group qualifies.
  ns.Sysctl("net.ipv4.ping_group_range", kind == SocketKind::Datagram ? "0 2147483647" : "1 0");
}

std::string Dotted(IPAddr address) {
  char text[INET_ADDRSTRLEN];
  in_addr a{address};
  // The result is copied into a std::string before text goes out of scope.
  return inet_ntop(AF_INET, &a, text, sizeof text);
}

IPAddr AddressOf(const std::string& dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted.c_str(), &a);
  return a.s_addr;
}

ProbeResult ProbeFrom(const corvane::netns::Namespace& ns, const ProbeRequest& request) {
  // A child that does not end well yields a failure string rather than a parsed report.
  const corvane::netns::ChildResult child = ns.Run([&] { return SendProbe(request); });
  if (!child.ok()) {
    ProbeResult r;
    r.failure = "probe child failed (status " + std::to_string(child.status) + "): " + child.text;
    return r;
  }
  return ParseProbe(child.text);
}

ProbeResult EchoNetwork::Probe(const ProbeRequest& request) {
  if (GetParam() != SocketKind::Helper) return ProbeFrom(*client_, request);
  // Created on the first helper probe and reused by later probes in the same test.
  if (!helperInstall_) helperInstall_ = std::make_unique<HelperInstallation>(HelperGrant::RawSocket);
  return helperInstall_->ProbeAsUser(*client_, request);
}

void EchoNetwork::SetUp() {
  REQUIRE_NETWORK_NAMESPACES();
  client_ = std::make_unique<corvane::netns::Namespace>("icmp-cl");
  peer_ = std::make_unique<corvane::netns::Namespace>("icmp-pe");
  corvane::netns::Connect(*client_, "c0", std::string(kClient) + "/24", *peer_, "p0",
                 std::string(kPeer) + "/24");
  peer_->Exec({"ip", "addr", "add", std::string(kPeerSecond) + "/24", "dev", "p0"});
  client_->Exec({"ip", "route", "add", "default", "via", kPeer});
  // A throw route fails the lookup, which the tests expect to see as IP_DEST_NET_UNREACHABLE.
  client_->Exec({"ip", "route", "add", "throw", "10.77.5.0/24"});
  client_->Exec({"ip", "route", "add", "unreachable", "10.77.7.0/24"});
  // Forwarding lets the peer pass on traffic and report errors for routes behind it.
  peer_->Sysctl("net.ipv4.ip_forward", "1");
  peer_->Exec({"ip", "route", "add", "unreachable", "10.77.9.0/24"});
  peer_->Exec({"ip", "route", "add", "prohibit", "10.77.10.0/24"});
  peer_->Exec({"ip", "route", "add", "10.77.8.0/24", "via", kClient});
  SelectSocketKind(*client_, GetParam());
}
