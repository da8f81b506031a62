/*
 * Finds named dial-up entries in INI phonebooks and checks every setting of the chosen section
 * before handing back an Entry. Each book's text is split into sections in file order, and
 * FindEntry walks the books in the order given, taking the first section whose name matches
 * regardless of case, valid or not. DefaultPhonebooks puts the user's own book ahead of the system
 * one and leaves the personal book out when another user owns it or others may write it. Every
 * failure comes back as a Lookup holding a RAS error and a message; only a lookup that found no
 * such name is marked missing, and that mark is what lets the search go on to the next book.
 */
#include "dialup/phonebook.h"

#include <arpa/inet.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "win32/ras.h"

namespace corvane::dialup {
namespace {

// CR is among the blanks because getline splits on LF alone, so each line of a CRLF file would
// otherwise keep a trailing CR in its value.
std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\v";
  auto first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  auto last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A file that is absent or cannot be opened reads as empty text, which parses to no sections, so
// its entries are simply not found.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Section {
  std::string name;
  std::map<std::string, std::string> values;  // keys lower-cased, first wins
};

// INI sections in file order; ';' starts a comment line.
std::vector<Section> ParseSections(const std::string& text) {
  std::vector<Section> sections;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    // The name is the trimmed text between '[' and the first ']', and anything after it is
    // ignored: "[ Office ] x" names the section "Office".
    if (line[0] == '[') {
      auto close = line.find(']');
      if (close == std::string::npos) continue;
      sections.push_back({Trim(line.substr(1, close - 1)), {}});
      continue;
    }
    auto eq = line.find('=');
    // Key lines before the first header belong to no entry and are dropped.
    if (eq == std::string::npos || sections.empty()) continue;
    // Only the first '=' splits, so "init=AT&F=1" yields the value "AT&F=1", and emplace leaves an
    // earlier value of a repeated key in place.
    sections.back().values.emplace(Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
  }
  return sections;
}

// Digits only, so no sign, blank or decimal point gets through. At most 9 digits keeps strtoul's
// result below 10^9, far from overflow. Leading zeros are accepted: "09600" reads as 9600.
bool ParseUnsigned(const std::string& text, unsigned min, unsigned max, unsigned& out) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit) || text.size() > 9)
    return false;
  unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
  if (value < min || value > max) return false;
  out = static_cast<unsigned>(value);
  return true;
}

bool IsIPv4(const std::string& text) {
  in_addr addr{};
  // inet_pton with AF_INET takes only the four-part dotted form, and an empty string fails, so a
  // missing local= or remote= line is refused.
  return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

// A control character in a name (a CR above all) would not survive the
// places a name travels: lines of link records and logs, terminals, the
// launcher's settings file. Such names are refused, not altered.
bool HasControlCharacter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    // Only bytes below 0x20 and DEL count; bytes from 0x80 up pass, so names written in UTF-8 are
    // allowed.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

// The name as a message may show it: a control character as '?', so a
// refusal of such a name cannot itself break a line.
std::string Shown(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

Lookup Invalid(DWORD error, const Section& section, const std::string& what) {
  return {std::nullopt, error, "phonebook entry [" + Shown(section.name) + "]: " + what};
}

// "10.1.0.0/16, 10.2.0.0/24": every item must be a network.
bool ParseNetworks(const std::string& text, std::vector<Network>& out) {
  std::istringstream items(text);
  std::string item;
  // A trailing comma adds no item, because the last getline extracts nothing and fails.
  while (std::getline(items, item, ',')) {
    auto network = ParseNetwork(Trim(item));
    if (!network) return false;
    out.push_back(*network);
  }
  // Requires at least one network. If an item fails, the earlier items stay in `out`, but the
  // caller refuses the whole entry anyway.
  return !out.empty();
}

// The escapes of the dialogue's texts, as chat scripts write them: \r, \n,
// \t, \\ and \s (a blank, which the phonebook would otherwise trim). A send
// ends with a CR unless it ends in \c. False for an unknown escape.
bool ParseChatText(const std::string& text, bool isSend, std::string& out) {
  out.clear();
  // Only a non-empty send gets the CR, so an empty send stays empty. "ATZ" becomes "ATZ\r", "\s"
  // becomes " \r", and "login\c" becomes "login".
  bool carriageReturn = isSend && !text.empty();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A lone backslash at the end is refused.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 's': out += ' '; break;
      case '\\': out += '\\'; break;
      case 'c':
        // \c is accepted only as the last escape of a send.
        if (!isSend || i + 1 != text.size()) return false;
        carriageReturn = false;
        break;
      default: return false;
    }
  }
  if (carriageReturn) out += '\r';
  return true;
}

// send0 (sent before any wait, to wake a peer that greets only once it
// hears something), then expect1/send1, expect2/send2, ... without gaps.
Lookup ParseChat(const Section& section, std::vector<ChatStep>& chat) {
  if (auto first = section.values.find("send0"); first != section.values.end()) {
    ChatStep wake;
    // A send0 of "\c" alone decodes to nothing and is refused as empty.
    if (!ParseChatText(first->second, true, wake.send) || wake.send.empty())
      return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                     "send0 is empty or holds an escape other than \\r \\n \\t \\s \\\\ or a final \\c");
    chat.push_back(std::move(wake));
  }
  // The wake step, if any, is counted apart, so chat.size() - woken is the number of numbered
  // pairs found.
  const std::size_t woken = chat.size();
  for (unsigned n = 1;; ++n) {
    auto expect = section.values.find("expect" + std::to_string(n));
    auto send = section.values.find("send" + std::to_string(n));
    // The walk stops at the first missing expectN, and a sendN found at that point has no expect
    // to follow.
    if (expect == section.values.end()) {
      if (send != section.values.end())
        return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                       "send" + std::to_string(n) + " has no expect" + std::to_string(n));
      break;
    }
    // This is tested only once expectN exists, so exactly kMaxChatSteps pairs are still allowed.
    if (n > kMaxChatSteps)
      return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                     "at most " + std::to_string(kMaxChatSteps) + " expect/send pairs");
    ChatStep step;
    if (!ParseChatText(expect->second, false, step.expect) || step.expect.empty())
      return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                     "expect" + std::to_string(n) + " is empty or holds an escape other than \\r \\n \\t \\s \\\\");
    // sendN is optional: without it the step's send stays empty, and an empty value with no
    // escapes is accepted as well.
    if (send != section.values.end() && !ParseChatText(send->second, true, step.send))
      return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                     "send" + std::to_string(n) + " holds an escape other than \\r \\n \\t \\s \\\\ or a final \\c");
    chat.push_back(std::move(step));
  }
  // Catches numbered keys the walk never reached. With expect1 and expect3 but no expect2, the
  // walk stops after one pair, so expect3 gives n = 3 > 1 and is refused; expect0 gives n = 0 and
  // is refused too.
  for (const auto& [key, value] : section.values) {
    bool numbered = (key.starts_with("expect") || key.starts_with("send")) &&
                    key.find_first_of("0123456789") != std::string::npos;
    if (!numbered) continue;
    std::string digits = key.substr(key.find_first_of("0123456789"));
    unsigned long n = std::strtoul(digits.c_str(), nullptr, 10);
    if (key == "send0") continue;
    if (n == 0 || n > chat.size() - woken)
      return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                     key + " is not part of expect1/send1, expect2/send2, ... without a gap");
  }
  return {};
}

// Settings are checked in a fixed order, and the first failure returns, so a message names one
// problem only. Optional keys that are absent leave the values Entry starts with.
Lookup MakeEntry(const Section& section) {
  auto get = [&](const char* key) {
    auto it = section.values.find(key);
    return it == section.values.end() ? std::string() : it->second;
  };
  Entry entry;
  entry.name = section.name;
  if (HasControlCharacter(entry.name))
    return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                   "entry names may not hold control characters");
  entry.device = get("device");
  if (entry.device.empty())
    return Invalid(ERROR_DEVICE_DOES_NOT_EXIST, section, "no device= line names the serial line");
  // An empty value keeps the default. Anything else must be a whole number from 50 to 4000000.
  if (auto v = get("speed"); !v.empty() && !ParseUnsigned(v, 50, 4000000, entry.speed))
    return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section, "speed '" + v + "' is not a line speed");
  if (auto v = Lower(get("flow")); v == "rtscts") {
    entry.flow = FlowControl::RtsCts;
  } else if (!v.empty() && v != "none") {
    return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                   "flow '" + v + "' is neither none nor rtscts");
  }
  entry.phone = get("phone");
  entry.init = get("init");
  entry.local = get("local");
  entry.remote = get("remote");
  // Both addresses are required. phone and init are taken as written and are not checked here.
  if (!IsIPv4(entry.local) || !IsIPv4(entry.remote))
    return Invalid(ERROR_SLIP_REQUIRES_IP, section,
                   "local= and remote= must both be dotted IPv4 addresses");
  if (auto v = get("mtu"); !v.empty() && !ParseUnsigned(v, 68, 65535, entry.mtu))
    return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section, "mtu '" + v + "' is out of range");
  if (auto v = get("timeout"); !v.empty() && !ParseUnsigned(v, 1, 3600, entry.timeoutSeconds))
    return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                   "timeout '" + v + "' is not 1 to 3600 seconds");
  entry.interface = get("interface");
  // A Linux interface name fits 15 characters plus its NUL. An empty name passes this check.
  if (entry.interface.size() > 15)
    return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                   "interface names have at most 15 characters");
  if (auto v = get("networks"); !v.empty() && !ParseNetworks(v, entry.networks))
    return Invalid(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, section,
                   "networks '" + v + "' is not a list of networks such as 10.1.0.0/16");
  // The dialogue is parsed last, so its errors show only once every other setting is valid.
  if (Lookup bad = ParseChat(section, entry.chat); bad.error) return bad;
  return {std::move(entry), 0, {}};
}

Lookup NotFound(const std::string& name) {
  // The fourth field marks the lookup missing, which tells FindEntry to try the next book.
  return {std::nullopt, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY,
          "no phonebook entry is named '" + name + "'", true};
}

}  // namespace

// Case is folded byte by byte with tolower, so "Office" and "OFFICE" name the same entry.
bool SameEntryName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

std::vector<std::string> DefaultPhonebooks() {
  std::string config;
  // XDG_CONFIG_HOME is used only when it is absolute; otherwise $HOME/.config is used. With
  // HOME=/home/x and no XDG, the books are /home/x/.config/corvane/phonebook.ini, then
  // /etc/corvane/phonebook.ini.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::string(home) + "/.config";
  }
  std::vector<std::string> books;
  if (!config.empty()) {
    const std::string personal = config + "/corvane/phonebook.ini";
    if (std::string why = ForeignPhonebookProblem(personal); why.empty()) {
      books.push_back(personal);
    } else {
      // The warning is printed once per process, however often the list is built.
      static std::once_flag said;
      std::call_once(said, [&] { std::fprintf(stderr, "corvane: ignoring %s: %s\n", personal.c_str(), why.c_str()); });
    }
  }
  books.push_back("/etc/corvane/phonebook.ini");
  return books;
}

std::string ForeignPhonebookProblem(const std::string& path) {
  struct stat st {};
  // A file that cannot be stat'ed (most often one that does not exist) is no problem; it just has
  // no entries.
  if (stat(path.c_str(), &st) != 0) return {};
  // The owner must be the real user id. For a set-uid program, that means the person who ran it,
  // not the file's owner.
  if (st.st_uid != getuid())
    return "it belongs to user " + std::to_string(st.st_uid) + ", not to you (user " +
           std::to_string(getuid()) + ")";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "other users may write it (chmod go-w " + path + ")";
  return {};
}

Lookup FindEntryInText(const std::string& name, const std::string& text) {
  for (const Section& section : ParseSections(text)) {
    // The first section with a matching name decides, even when it is invalid, so a later
    // duplicate is never reached.
    if (SameEntryName(section.name, name)) return MakeEntry(section);
  }
  return NotFound(name);
}

std::string EntryNameProblem(const std::string& name) {
  // Checked before any book is read, so a bad name never causes a file read.
  if (name.empty() || name.size() > RAS_MaxEntryName - 1) return "entry names have 1 to 255 characters";
  if (HasControlCharacter(name)) return "entry names may not hold control characters (a line break, a tab)";
  return {};
}

Lookup FindEntry(const std::string& name, const std::vector<std::string>& phonebooks) {
  if (std::string problem = EntryNameProblem(name); !problem.empty())
    return {std::nullopt, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, problem};
  std::string unreadable;
  for (const std::string& book : phonebooks) {
    // Only the first book denied for lack of permission is explained. Reading it then yields empty
    // text, the lookup is missing, and the search goes on.
    if (unreadable.empty() && access(book.c_str(), R_OK) != 0 && errno == EACCES)
      unreadable = UnreadablePhonebookProblem(book);
    Lookup found = FindEntryInText(name, ReadFile(book));
    // A book that has the name ends the search with its result, whether valid or invalid.
    if (!found.missing) return found;
  }
  // When no book had the entry but one was closed to this user, the message tells how to get
  // access rather than only saying the entry is missing.
  if (!unreadable.empty())
    return {std::nullopt, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY,
            "no phonebook you may read has an entry '" + name + "': " + unreadable};
  return NotFound(name);
}

std::string UnreadablePhonebookProblem(const std::string& path) {
  struct stat st {};
  // If the file cannot be stat'ed or anyone may read it, group membership cannot help, so only the
  // plain permission error is given.
  if (stat(path.c_str(), &st) != 0 || (st.st_mode & S_IROTH)) return path + ": " + std::strerror(EACCES);
  passwd* me = getpwuid(getuid());
  const std::string you = me ? me->pw_name : std::to_string(getuid());
  // When the owning group is 0 or has no read bit, joining that group would not help, so the
  // advice is to hand the file to group dip first.
  if (st.st_gid == 0 || !(st.st_mode & S_IRGRP))
    return path + " may be read by its owner alone; as root, chgrp dip " + path + " && chmod 0640 " + path +
           ", then adduser " + you + " dip";
  group* g = getgrgid(st.st_gid);
  const std::string name = g ? g->gr_name : std::to_string(st.st_gid);
  // New group membership applies only to sessions started after it, hence logging in again.
  return path + " may be read only by the members of group " + name + "; as root, adduser " + you + " " +
         name + ", then log in again";
}

std::vector<std::string> EntryNames(const std::vector<std::string>& phonebooks) {
  std::vector<std::string> names;
  // Books are read in order, and a name seen again in any case keeps its first spelling. Sections
  // that fail other checks are still listed; only names with control characters are left out.
  for (const std::string& book : phonebooks) {
    for (const Section& section : ParseSections(ReadFile(book))) {
      bool seen = std::any_of(names.begin(), names.end(),
                              [&](const std::string& n) { return SameEntryName(n, section.name); });
      if (!seen && !HasControlCharacter(section.name)) names.push_back(section.name);
    }
  }
  return names;
}

}  // namespace corvane::dialup
