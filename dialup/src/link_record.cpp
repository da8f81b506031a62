#include "dialup/link_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string_view>

#include "win32/ras.h"

namespace corvane::dialup {
namespace {

std::string EntryKey(const std::string& entryName) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (char c : entryName) {
    hash ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    hash *= 1099511628211ull;
  }
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  return key;
}

std::string Owner(uid_t uid) {
  if (passwd* pw = getpwuid(uid)) return pw->pw_name;
  return "uid " + std::to_string(uid);
}

// A folder only this user can write to: a directory (not a link to one),
// owned by the user, with no access for group or others.
bool IsPrivateFolderOf(const struct stat& st, uid_t uid) {
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

bool IsPrivateFolder(const struct stat& st) { return IsPrivateFolderOf(st, getuid()); }

// mkdir fails when the name exists, so a folder it made is ours; one that
// was there already must prove it is. Someone else's is refused, never
// reused or removed: that is for its owner or root to decide.
bool EnsurePrivateFolder(const std::string& path, std::string* problem) {
  bool made = mkdir(path.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) {
    if (problem) *problem = "cannot make the folder for link records " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (problem) *problem = path + ": " + std::strerror(errno);
    return false;
  }
  if (IsPrivateFolder(st)) return true;
  if (problem) {
    if (st.st_uid != getuid()) {
      *problem = "the folder for link records " + path + " belongs to " + Owner(st.st_uid) +
                 ", not to you; someone else made it first (remove it as root)";
    } else {
      *problem = "the folder for link records " + path +
                 " is not a private folder (it must be a directory of mode 0700)";
    }
  }
  return false;
}

// /run/user/<uid> as logind makes it: the user's own, closed to others.
bool HasLoginRuntimeFolder(uid_t uid, std::string& path) {
  path = "/run/user/" + std::to_string(uid);
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && IsPrivateFolderOf(st, uid);
}

std::vector<std::string> CandidateFolders(uid_t uid) {
  if (uid == 0) return {"/run/corvane"};
  std::vector<std::string> folders;
  std::string login;
  if (HasLoginRuntimeFolder(uid, login)) folders.push_back(login + "/corvane");
  folders.push_back("/tmp/corvane-" + std::to_string(uid));
  return folders;
}

std::vector<std::string> CandidateFolders() { return CandidateFolders(getuid()); }

// Values are single lines; an entry or device name with a line break in it
// would otherwise forge fields.
std::string OneLine(const std::string& value) {
  std::string out = value;
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

std::string LogTimestamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[48];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(text + n, sizeof text - n, ".%03ld", now.tv_nsec / 1000000);
  return text;
}

std::string SerializeRecord(const LinkRecord& r) {
  std::ostringstream out;
  out << "entry=" << OneLine(r.entry) << "\npid=" << r.pid << "\nattempt=" << r.attempt
      << "\nstate=" << r.state << "\nerror=" << r.error << "\ndevicetype=" << OneLine(r.deviceType)
      << "\ndevice=" << OneLine(r.device) << "\ninterface=" << OneLine(r.interface)
      << "\nlocal=" << OneLine(r.local) << "\nremote=" << OneLine(r.remote)
      << "\nproblem=" << OneLine(r.problem)
      << "\nchanged=" << r.changedNs << "\n";
  if (r.counters) out << SerializeCounters(*r.counters);
  return out.str();
}

std::optional<LinkRecord> ParseRecord(const std::string& text) {
  LinkRecord r;
  bool haveState = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(line.substr(0, eq));
    std::string value(line.substr(eq + 1));
    auto number = [&] { return std::strtoull(value.c_str(), nullptr, 10); };
    if (key == "entry") r.entry = value;
    else if (key == "pid") r.pid = static_cast<pid_t>(number());
    else if (key == "attempt") r.attempt = number();
    else if (key == "state") r.state = static_cast<DWORD>(number()), haveState = true;
    else if (key == "error") r.error = static_cast<DWORD>(number());
    else if (key == "devicetype") r.deviceType = value;
    else if (key == "device") r.device = value;
    else if (key == "interface") r.interface = value;
    else if (key == "local") r.local = value;
    else if (key == "remote") r.remote = value;
    else if (key == "problem") r.problem = value;
    else if (key == "changed") r.changedNs = static_cast<std::int64_t>(number());
    else if (LinkCounters c = r.counters.value_or(LinkCounters{}); ParseCounterField(key, value, c))
      r.counters = c;
  }
  if (!haveState || r.entry.empty()) return std::nullopt;
  return r;
}

bool IsFinished(const LinkRecord& r) {
  return r.state == RASCS_Disconnected || (r.error != 0 && r.error != PENDING);
}

std::string RuntimeDirectory(std::string* problem) {
  std::string path = CandidateFolders().front();
  return EnsurePrivateFolder(path, problem) ? path : std::string();
}

std::vector<std::string> RecordDirectories() { return RecordDirectoriesOf(getuid()); }

std::vector<std::string> RecordDirectoriesOf(uid_t uid) {
  std::vector<std::string> found;
  for (const std::string& path : CandidateFolders(uid)) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && IsPrivateFolderOf(st, uid)) found.push_back(path);
  }
  return found;
}

std::string DirectoryOfEntry(const std::string& entryName) {
  std::string withRecord;
  for (const std::string& dir : RecordDirectories()) {
    if (ConnectionProcessAlive(dir, entryName)) return dir;
    if (withRecord.empty() && ReadRecord(dir, entryName)) withRecord = dir;
  }
  return withRecord;
}

std::string StatePath(const std::string& dir, const std::string& entryName) {
  return dir + "/" + EntryKey(entryName) + ".state";
}

std::string LockPath(const std::string& dir, const std::string& entryName) {
  return dir + "/" + EntryKey(entryName) + ".lock";
}

std::string LogPath(const std::string& dir, const std::string& entryName) {
  return dir + "/" + EntryKey(entryName) + ".log";
}

int PublishRecord(const std::string& dir, const LinkRecord& record) {
  std::string path = StatePath(dir, record.entry);
  std::string temp = path + ".new";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  std::string text = SerializeRecord(record);
  ssize_t written = write(fd, text.data(), text.size());
  int error = written < 0 ? errno : static_cast<std::size_t>(written) != text.size() ? ENOSPC : 0;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  return error;
}

// A record is a regular file that its connection process renamed into
// place. Anything else under its name (a link, a pipe that would block the
// reader, a device) is not one; root reads other users' folders this way.
static std::optional<LinkRecord> ReadRecordFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string text;
  bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  while (whole) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = n == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return whole ? ParseRecord(text) : std::nullopt;
}

std::optional<LinkRecord> ReadRecord(const std::string& dir, const std::string& entryName) {
  auto record = ReadRecordFile(StatePath(dir, entryName));
  // A hash collision must not hand out another entry's link.
  if (record && !record->entry.empty()) {
    std::string a = record->entry, b = entryName;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (a != b) return std::nullopt;
  }
  return record;
}

void RemoveRecord(const std::string& dir, const std::string& entryName) {
  unlink(StatePath(dir, entryName).c_str());
}

std::vector<LinkRecord> ReadAllRecords(const std::string& dir) {
  std::vector<LinkRecord> records;
  DIR* d = opendir(dir.c_str());
  if (!d) return records;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() > 6 && name.ends_with(".state")) {
      if (auto r = ReadRecordFile(dir + "/" + name)) records.push_back(std::move(*r));
    }
  }
  closedir(d);
  return records;
}

// The lock is an open-file-description lock: a reader asks about it with
// F_OFD_GETLK and never takes it, so a status query can never make a
// starting connection process think the entry is taken.
namespace {

struct flock WholeFileWriteLock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;  // l_start 0, l_len 0: the whole file
}

}  // namespace

int HoldEntryLock(const std::string& dir, const std::string& entryName) {
  int fd = open(LockPath(dir, entryName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -errno;
  struct flock lock = WholeFileWriteLock();
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    int error = errno == EACCES ? EAGAIN : errno;  // both mean "held by another"
    close(fd);
    return -error;
  }
  return fd;
}

bool ConnectionProcessAlive(const std::string& dir, const std::string& entryName) {
  int fd = open(LockPath(dir, entryName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = WholeFileWriteLock();
  bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  close(fd);
  return held;
}

}  // namespace corvane::dialup
