/*
 * Turns an attempt's record into an Account: the cause, further details, a fix and a help section
 * id. Explain picks at most one case, in a fixed order. The first is a settings file problem that
 * left no entry to dial. The second is a dial that failed before a connection. The third is a link
 * that came up but whose echo probes got no answer, including when the user was not allowed to
 * send them. Each case has its own builder. The dial fix is chosen by the RAS error code, and
 * small helpers supply shell quoting, the probe tally and the hang-up sentence.
 */
#include "attempt/attempt_account.h"

#include "dialup/link_counters.h"
#include "dialup/ras_text.h"
#include "win32/ras.h"

namespace corvane::platform::attempt {
namespace {

// Section ids of the connection help page.
constexpr const char* kSettingsSection = "settings";
constexpr const char* kInUseSection = "in-use";
constexpr const char* kDialSection = "dial-failed";
constexpr const char* kPermissionSection = "no-permission";
constexpr const char* kNoAnswerSection = "no-answer";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The entry's name as one word of a shell command line.
std::string ShellWord(const std::string& text) {
  // Each single quote closes the quoted word, adds an escaped quote and reopens it, so the result
  // pastes into a shell as one word: it's becomes 'it'\''s'.
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string DialWords(const Attempt& a) {
  // A recorded reason wins over the generic text for the code, and the numeric code is always
  // appended so both can be looked up.
  std::string reason = a.dialReason.empty() ? dialup::ErrorText(a.dialError) : a.dialReason;
  return reason + " (RAS error " + std::to_string(a.dialError) + ")";
}

std::string FixForDial(const Attempt& a) {
  const std::string entry = Quoted(a.entry);
  // Codes are grouped by what the user can do about them; any code not listed gets the default
  // advice to read the attempt's log.
  switch (a.dialError) {
    case ERROR_CANNOT_FIND_PHONEBOOK_ENTRY:
      return "Make the entry " + entry + " exist and complete: in your own phonebook "
             "(~/.config/corvane/phonebook.ini) or the system's (/etc/corvane/phonebook.ini, which "
             "corvane-setup writes), or set connName in dialgate's settings to an entry that exists. "
             "corvane-dial status lists the entries it can see.";
    case ERROR_DEVICE_DOES_NOT_EXIST:
    case ERROR_PORT_NOT_FOUND:
      return "Plug the device in and switch it on, then put its serial port in the entry's device= "
             "line: ls -l /dev/serial/by-id/ lists USB serial adapters by maker and serial number, "
             "and dmesg | grep tty shows the name the system gave the port. An administrator can "
             "write it with corvane-setup --port PATH.";
    case ERROR_REQUEST_TIMEOUT:
      // The entry name goes through ShellWord so that a name with spaces or quotes can be pasted
      // as it stands.
      return "The device did not answer the entry's dialogue in time. Check that the device is "
             "switched on, that speed= is the device's line speed, and that the entry's expect and "
             "send lines match what the device says; corvane-dial log " + ShellWord(a.entry) +
             " shows what the line said.";
    case ERROR_PORT_ALREADY_OPEN:
      return "Wait until that program is done with the line, or ask whoever runs it to end it "
             "(corvane-dial hangup ends a link of ours); then press OK again.";
    case ERROR_PORT_DISCONNECTED:
    case ERROR_REMOTE_DISCONNECTION:
    case ERROR_HARDWARE_FAILURE:
      return "The line went away: check the cable and that the adapter stays plugged in.";
    case ERROR_LINE_BUSY:
    case ERROR_NO_ANSWER:
    case ERROR_NO_CARRIER:
    case ERROR_NO_DIALTONE:
    case ERROR_FROM_DEVICE:
    case ERROR_UNRECOGNIZED_RESPONSE:
      return "Check the modem, its telephone line and the entry's phone= and init= lines; "
             "corvane-dial log " + ShellWord(a.entry) + " shows the modem's answers.";
    default:
      return "Do what the reason above asks; corvane-dial log " + ShellWord(a.entry) +
             " shows every step of the attempt.";
  }
}

std::optional<Account> SettingsAccount(const Attempt& a) {
  // Applies only when a dial happened, a settings problem was recorded and no entry name is known;
  // otherwise the dial or link account explains the attempt. Only the first recorded problem is
  // reported.
  if (!a.dialled || a.settings.empty() || !a.entry.empty()) return std::nullopt;
  const SettingsProblem& s = a.settings.front();
  Account account;
  // A why equal to kMissing reads as missing; any other why is quoted as the reason the file could
  // not be read.
  const std::string state = s.why == kMissing ? "is missing" : "cannot be read (" + s.why + ")";
  account.happened = "dialgate's settings file " + s.path + " " + state +
                     ", so no dial-up entry was named to dial.";
  // dialled is already known to be true here, so only a nonzero dial error adds this detail.
  if (a.dialled && a.dialError) account.details.push_back("The dial ended: " + DialWords(a) + ".");
  account.fix = "An administrator sets the device up once with corvane-setup, which writes "
                "/etc/corvane/current.cfg for every user; dialgate copies it. Or write connName=, "
                "DevIP= and DevURL= in the [init] section of " + s.path + " yourself.";
  account.section = kSettingsSection;
  return account;
}

Account DialAccount(const Attempt& a) {
  Account account;
  // A line held by another program gets its own help section, because the remedy is to wait rather
  // than to change settings.
  if (a.dialError == ERROR_PORT_ALREADY_OPEN) {
    account.happened = "The line of the entry " + Quoted(a.entry) + " is in use: " + DialWords(a) + ".";
    account.section = kInUseSection;
  } else {
    account.happened = "Dialling the entry " + Quoted(a.entry) + " failed: " + DialWords(a) + ".";
    account.section = kDialSection;
  }
  account.fix = FixForDial(a);
  return account;
}

std::string ProbeTally(const Attempt& a) {
  const std::size_t sent = a.probes.size();
  // One probe reads "1 ICMP echo request"; any other count, zero included, takes the plural, as in
  // "3 ICMP echo requests".
  return std::to_string(sent) + " ICMP echo request" + (sent == 1 ? "" : "s");
}

std::string HangUpWords(const Attempt& a) {
  if (a.hungUpBy.empty()) return {};
  // Counts only probes sent before the hang-up: 5 probes with 2 answers gives "after 3 unanswered
  // probes."
  const int unanswered = a.probesBeforeHangUp - a.answersBeforeHangUp;
  return a.hungUpBy + " then hung the link up, after " + std::to_string(unanswered) + " unanswered " +
         (unanswered == 1 ? "probe." : "probes.");
}

// Where the probes went, when that is not the link's far end.
std::string RouteWords(const Probe& p, const LinkFacts& link) {
  // An empty via means no route was found. A via equal to the link's interface means the requests
  // went down the link. Any other interface means they left another way.
  if (p.via.empty()) return "no route leads to " + p.address + ", so the requests went nowhere";
  if (p.via == link.interface)
    return "the requests to " + p.address + " went through the link (" + link.interface +
           "), but the device does not answer for that address";
  return "the requests to " + p.address + " went out through " + p.via + ", not through the link (" +
         link.interface + ")";
}

Account LinkAccount(const Attempt& a) {
  Account account;
  const LinkFacts& link = a.link;
  const std::string upWords = "The link came up on " + link.interface + " (" + link.local + " to " +
                              link.remote + ")";
  // Only the first probe's address is considered; it stays empty when no probe was sent.
  const std::string address = a.probes.empty() ? std::string() : a.probes.front().address;
  account.section = kNoAnswerSection;
  // A permission problem is checked first, since without it no probe could test the device; it
  // also replaces the no-answer section.
  if (!a.noEchoPermission.empty()) {
    // Without a probe address, the link's far end stands in as the device that could not be
    // checked.
    account.happened = "This user may not send ICMP echo requests, so the device at " +
                       (address.empty() ? link.remote : address) + " could not be checked.";
    account.details.push_back(upWords + "; " + a.noEchoPermission + ".");
    account.fix = "An administrator runs dpkg-reconfigure corvane, which gives the package's echo helper "
                  "the capability it needs, or allows ping sockets to every group with "
                  "sysctl -w net.ipv4.ping_group_range=\"0 2147483647\".";
    account.section = kPermissionSection;
  } else if (!address.empty() && address != link.remote) {
    account.happened = "DevIP " + address + " is not the link's far end " + link.remote +
                       ": the address is typed in dialgate's settings (DevIP and DevURL), the far "
                       "end in the entry's remote= line.";
    account.details.push_back(upWords + "; " + RouteWords(a.probes.front(), link) + "; none of " +
                              ProbeTally(a) + " was answered.");
    account.fix = "Give dialgate the device's own address: press URL... in its main window and type "
                  "the URL with the address the device has (" + link.remote +
                  " if remote= is right), or correct remote= in the entry (corvane-setup --address "
                  "writes both).";
  } else {
    // What the line itself did is the best clue, so it comes first.
    const std::string noAnswer =
        "The device at " + address + " did not answer any of " + ProbeTally(a) + " over the link";
    // Counters may be absent. Then the traffic summary is left out and the generic fix below
    // applies.
    const auto& c = link.counters;
    const std::string traffic = c ? "; " + dialup::CountersSummary(*c) : std::string();
    account.details.push_back(upWords + traffic + ".");
    // Bytes arriving with no valid packet, such as 1200 bytes and 0 packets, suggest a speed
    // mismatch rather than a silent device.
    if (c && c->bytesFromLine > 0 && c->packetsFromLine == 0) {
      account.happened = noAnswer + ": the line gave " + std::to_string(c->bytesFromLine) +
                         " bytes but no valid SLIP frame.";
      account.fix = "The line speed is probably wrong: set speed= in the entry to the device's speed "
                    "(corvane-setup finds it by itself), and check the cable.";
    } else if (c && c->bytesFromLine == 0) {
      account.happened = noAnswer + ": not one byte came back on the line.";
      account.fix = "Check that the device is switched on, that the entry's device= line names the "
                    "port it is plugged into, and the cable.";
    } else {
      account.happened = noAnswer + ".";
      account.fix = "Check that the device runs SLIP at the entry's speed= and that " + address +
                    " is its address.";
    }
  }
  // The hang-up sentence comes last in every link case.
  if (!a.hungUpBy.empty()) account.details.push_back(HangUpWords(a));
  return account;
}

}  // namespace

std::optional<Account> Explain(const Attempt& a) {
  // The order matters: a settings problem outranks a dial error. A dial error counts only when no
  // connection was made, and a single answered probe means there is nothing to report.
  if (!a.dialled) return std::nullopt;
  if (auto settings = SettingsAccount(a)) return settings;
  if (a.dialError != 0 && !a.connected) return DialAccount(a);
  if (!a.connected) return std::nullopt;
  for (const Probe& p : a.probes)
    if (p.answered) return std::nullopt;  // the device answered: nothing failed
  // A connected link with no probes and no permission note leaves nothing to explain.
  if (a.probes.empty() && a.noEchoPermission.empty()) return std::nullopt;
  return LinkAccount(a);
}

}  // namespace corvane::platform::attempt
