// The ICMP echo service: IcmpCreateFile, IcmpSendEcho and IcmpCloseHandle on
// Linux ICMP sockets, and WSAStartup.
#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <mutex>
#include <span>

#include "attempt/attempt_record.h"
#include "icmp/echo_exchange.h"
#include "icmp/echo_helper_choice.h"
#include "icmp/echo_helper_client.h"
#include "icmp/echo_helper_protocol.h"
#include "icmp/icmp_handles.h"
#include "icmp/icmp_socket.h"
#include "icmp/reply_records.h"
#include "icmp/socket_layer_startup.h"
#include "real_services.h"

namespace corvane::platform::real {
namespace {

std::uint16_t RandomNumber() {
  std::uint16_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
    value = static_cast<std::uint16_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return value;
}

DWORD FailWith(DWORD error) {
  SetLastError(error);
  return 0;
}

// Neither socket for want of permission: the echo helper stands in where it
// can gain CAP_NET_RAW. Otherwise no handle, and one line saying what to do.
HANDLE HelperHandle(const icmp::SocketRefusal& refusal) {
  std::string helper;
  std::string problem = "no echo helper was looked for";
  if (refusal.ForPermission()) {
    helper = icmp::EchoHelperPath();
    problem = icmp::WhyHelperCannotServe(helper);
    if (problem.empty()) return icmp::AddHandle(std::make_shared<icmp::IcmpHandleState>(helper));
  }
  icmp::ReportNoEcho(refusal, problem);
  if (refusal.ForPermission()) attempt::NoteNoEchoPermission(icmp::NoEchoSentence(refusal, problem));
  SetLastError(refusal.ForPermission() ? ERROR_ACCESS_DENIED : ERROR_NOT_ENOUGH_MEMORY);
  return INVALID_HANDLE_VALUE;
}

// One request through a helper process. Its bounds are the helper's: a
// destination it would refuse is a bad destination here, and a longer wait
// than it allows is cut to its longest. A helper that fails gives a general
// failure, and a line on standard error that says why.
icmp::EchoOutcome ExchangeThroughHelper(const std::string& helper, icmp::EchoRequest request) {
  icmp::EchoOutcome outcome;
  outcome.kind = icmp::EchoOutcome::Kind::NotSent;
  if (!icmp::IsUnicastDestination(request.destination)) {
    outcome.status = IP_BAD_DESTINATION;
    return outcome;
  }
  request.timeout = std::min(request.timeout, icmp::kLongestHelperWait);
  icmp::HelperRun run = icmp::RunEchoHelper(helper, request);
  if (run.outcome) return *run.outcome;
  std::fprintf(stderr, "ICMP echo helper %s: %s\n", helper.c_str(), run.failure.c_str());
  outcome.status = IP_GENERAL_FAILURE;
  return outcome;
}

// Each request's result, for the attempt's record.
void NoteResult(IPAddr destination, const icmp::EchoOutcome& outcome, DWORD timeoutMs) {
  switch (outcome.kind) {
    case icmp::EchoOutcome::Kind::Reply:
      attempt::NoteProbe(destination, outcome.status == IP_SUCCESS, "answered");
      return;
    case icmp::EchoOutcome::Kind::Error:
      attempt::NoteProbe(destination, false, "an ICMP error came back (IP status " +
                                                 std::to_string(outcome.status) + ")");
      return;
    case icmp::EchoOutcome::Kind::NotSent:
      attempt::NoteProbe(destination, false,
                         "not sent (IP status " + std::to_string(outcome.status) + ")");
      return;
    case icmp::EchoOutcome::Kind::TimedOut:
      attempt::NoteProbe(destination, false, "no answer within " + std::to_string(timeoutMs) + " ms");
      return;
  }
}

class LinuxIcmpEcho final : public IcmpEcho {
 public:
  int Startup(WORD version, LPWSADATA data) override {
    return icmp::StartSocketLayer(version, data);
  }

  HANDLE CreateFile() override {
    icmp::SocketRefusal refusal;
    const auto socket = icmp::OpenEchoSocket(refusal);
    if (!socket) return HelperHandle(refusal);
    // A random identifier keeps our raw-socket replies apart from those of
    // other processes; a random first sequence number keeps a late reply to
    // an earlier handle's request from passing for one of ours.
    const std::uint16_t identifier = RandomNumber();
    icmp::KeepOnlyRepliesTo(*socket, identifier);
    return icmp::AddHandle(
        std::make_shared<icmp::IcmpHandleState>(*socket, identifier, RandomNumber()));
  }

  DWORD SendEcho(HANDLE handle, IPAddr destination, LPVOID requestData, WORD requestSize,
                 PIP_OPTION_INFORMATION options, LPVOID replyBuffer, DWORD replySize,
                 DWORD timeoutMs) override {
    const auto state = icmp::FindHandle(handle);
    if (!state) return FailWith(ERROR_INVALID_HANDLE);
    if (!replyBuffer || (requestSize && !requestData)) return FailWith(ERROR_INVALID_PARAMETER);
    if (replySize < icmp::MinimumReplyBufferSize(requestSize)) return FailWith(IP_BUF_TOO_SMALL);

    const std::lock_guard turn(state->exchangeTurn);
    icmp::EchoRequest request;
    request.destination = destination;
    request.identifier = state->identifier;
    request.sequence = state->nextSequence++;
    request.data = std::span(static_cast<const std::uint8_t*>(requestData), requestSize);
    if (options && options->Ttl) request.ttl = options->Ttl;
    request.timeout = std::chrono::milliseconds(timeoutMs);

    const icmp::EchoOutcome outcome = state->socket ? icmp::ExchangeEcho(*state->socket, request)
                                                    : ExchangeThroughHelper(state->helper, request);
    NoteResult(destination, outcome, timeoutMs);
    switch (outcome.kind) {
      case icmp::EchoOutcome::Kind::Reply:
      case icmp::EchoOutcome::Kind::Error:
        SetLastError(ERROR_SUCCESS);
        return icmp::WriteReplyRecord(outcome, replyBuffer, replySize);
      case icmp::EchoOutcome::Kind::NotSent:
      case icmp::EchoOutcome::Kind::TimedOut:
        break;
    }
    return FailWith(outcome.status);
  }

  BOOL CloseHandle(HANDLE handle) override {
    if (!icmp::RemoveHandle(handle)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    return TRUE;
  }
};

}  // namespace

IcmpEcho& TheIcmpEcho() {
  static LinuxIcmpEcho service;
  return service;
}

}  // namespace corvane::platform::real
