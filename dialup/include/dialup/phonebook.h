// Dial-up entries: INI files with one section per entry.
//
//   [Device]
//   device=/dev/ttyS0        serial line (required)
//   speed=115200             bits per second (default 115200)
//   flow=none                none | rtscts
//   phone=5551234            dialled through a Hayes modem when present
//   init=ATZ                 sent to the modem before dialling
//   local=10.0.0.1           this end of the point-to-point link (required)
//   remote=10.0.0.2          the device's end (required)
//   mtu=1006
//   timeout=60               seconds until an attempt that got no answer fails
//   interface=sl0            network interface name (default: the first free slN)
//   networks=10.1.0.0/16     networks behind the device whose packets it may forward
//                            to us (comma-separated); without it only remote= may send
//   send0=\r                 a dialogue before SLIP starts: send0 first (optional),
//   expect1=login:           then wait for expectN and send sendN, N = 1, 2, ...;
//   send1=slip               each send ends with a CR unless it ends in \c;
//                            both may hold \r \n \t \s (a blank) and \\ (a backslash)
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "dialup/ipv4_packet.h"
#include "win32/types.h"

namespace corvane::dialup {

enum class FlowControl { None, RtsCts };

// One step of the dialogue before SLIP: wait for `expect` (empty: no
// wait), then send `send` (escapes already turned into bytes; empty sends
// nothing).
struct ChatStep {
  std::string expect;
  std::string send;
};

// Pairs beyond this many are refused rather than silently ignored.
constexpr unsigned kMaxChatSteps = 16;

struct Entry {
  std::string name;  // as spelled in the phonebook
  std::string device;
  unsigned speed = 115200;
  FlowControl flow = FlowControl::None;
  std::string phone;
  std::string init;
  std::string local;
  std::string remote;
  unsigned mtu = 1006;
  unsigned timeoutSeconds = 60;
  std::string interface;
  std::vector<Network> networks;  // besides remote, sources allowed from the line
  std::vector<ChatStep> chat;
};

// The outcome of a look-up: an entry, or a RAS error code and a sentence for
// the person who wrote the phonebook.
struct Lookup {
  std::optional<Entry> entry;
  DWORD error = 0;
  std::string problem;
  bool missing = false;  // no phonebook has a section of that name
};

// The phonebooks searched, first match wins: the per-user one
// ($XDG_CONFIG_HOME/corvane/phonebook.ini, default ~/.config), then
// /etc/corvane/phonebook.ini. The personal one is left out, with one line on
// stderr, when it is there but not the caller's own (owned by another user,
// or writable by others): a root shell that kept a user's HOME or
// XDG_CONFIG_HOME must not dial that user's devices and addresses.
std::vector<std::string> DefaultPhonebooks();

// Why the personal phonebook at `path` is not the caller's own to use, or
// empty (also when there is no such file).
std::string ForeignPhonebookProblem(const std::string& path);

// Why `name` cannot name an entry (its length, a control character), or empty.
std::string EntryNameProblem(const std::string& name);

// Finds `name` (case-insensitive, as Windows matches entry names) in the
// first of `phonebooks` that has it. When none has it and one of them is
// there but the caller may not read it, the Lookup is not `missing`: its
// problem names that phonebook and who may read it.
Lookup FindEntry(const std::string& name, const std::vector<std::string>& phonebooks);

// Why the caller may not read the phonebook at `path`, which is there: the
// group that may (a system phonebook of mode 0640 for group dip keeps its
// dialogues' secrets from other users) and how to join it.
std::string UnreadablePhonebookProblem(const std::string& path);

// Parses one phonebook's text; exposed for tests.
Lookup FindEntryInText(const std::string& name, const std::string& text);

// Every entry name in the phonebooks, first spelling wins.
std::vector<std::string> EntryNames(const std::vector<std::string>& phonebooks);

bool SameEntryName(const std::string& a, const std::string& b);

}  // namespace corvane::dialup
