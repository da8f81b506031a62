// Whether a process that may open no ICMP socket of its own can have the
// echo helper send its requests, and, when it cannot, the one line on
// standard error that says what to do.
#pragma once
#include <string>

#include "icmp/icmp_socket.h"

namespace corvane::platform::icmp {

// The helper of this installation (libexec/corvane/corvane-echo beside the
// running program's bin/).
std::string EchoHelperPath();

// "" when running `helper` gives it CAP_NET_RAW, else what stands in the way
// (missing, not executable by this user, not privileged, or privilege the
// kernel will not grant to this process's children).
std::string WhyHelperCannotServe(const std::string& helper);

// Why ICMP echo is unavailable and how to fix it, in one sentence.
std::string NoEchoSentence(const SocketRefusal& refusal, const std::string& helperProblem);

// Says, once per process, why ICMP echo is unavailable and how to fix it:
// the socket refusal and, when permission was what was refused, why the
// helper could not stand in (`helperProblem`).
void ReportNoEcho(const SocketRefusal& refusal, const std::string& helperProblem);

}  // namespace corvane::platform::icmp
