/*
 * Checks the dial-up phonebook reader from two sides. FindEntryInText parses one INI-style text
 * directly, while FindEntry, EntryNames and DefaultPhonebooks work over a list of files searched
 * in order. A result holds an entry when it is usable. Otherwise it holds a RAS error code, a
 * problem sentence and a missing flag that separates an absent name from an entry that exists but
 * cannot dial. The file-based tests write into a per-process temporary directory, and several
 * change XDG_CONFIG_HOME and restore it when they finish.
 */
#include "dialup/phonebook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "win32/ras.h"

namespace {

using corvane::dialup::FindEntryInText;

// Mixes CRLF and LF line endings, a line starting with ';' before any section, spaces around '=',
// an upper-case key and a repeated device key. Lab Device sets only device, local and remote, so
// every other field shows its default; Modem sets the rest of the keys this test checks.
constexpr const char* kBook =
    "; dial-up entries\n"
    "[Lab Device]\r\n"
    "device=/dev/ttyUSB0\r\n"
    "local=10.0.0.1\r\n"
    "remote=10.0.0.2\r\n"
    "\n"
    "[Modem]\n"
    "DEVICE = /dev/ttyS1\n"
    "speed=57600\n"
    "flow=RTSCTS\n"
    "phone=0,5551234\n"
    "init=ATZ E0\n"
    "local=192.0.2.1\n"
    "remote=192.0.2.2\n"
    "mtu=296\n"
    "timeout=5\n"
    "interface=sl7\n"
    "device=/dev/ignored\n";

TEST(Phonebook, DefaultsAndEveryKey) {
  auto lab = FindEntryInText("Lab Device", kBook);
  ASSERT_TRUE(lab.entry) << lab.problem;
  EXPECT_EQ(lab.entry->device, "/dev/ttyUSB0");
  // Defaults when a key is absent: speed 115200, no flow control, MTU 1006, a 60-second timeout,
  // and empty phone and interface.
  EXPECT_EQ(lab.entry->speed, 115200u);
  EXPECT_EQ(lab.entry->flow, corvane::dialup::FlowControl::None);
  EXPECT_EQ(lab.entry->mtu, 1006u);
  EXPECT_EQ(lab.entry->timeoutSeconds, 60u);
  EXPECT_TRUE(lab.entry->phone.empty());
  EXPECT_TRUE(lab.entry->interface.empty());

  auto modem = FindEntryInText("modem", kBook);  // names match without regard to case
  ASSERT_TRUE(modem.entry) << modem.problem;
  // The entry keeps its name as spelt in the file, not as asked for; DEVICE with spaces around '='
  // shows that keys are matched regardless of case and trimmed.
  EXPECT_EQ(modem.entry->name, "Modem");
  EXPECT_EQ(modem.entry->device, "/dev/ttyS1");  // first occurrence of a key wins
  EXPECT_EQ(modem.entry->speed, 57600u);
  EXPECT_EQ(modem.entry->flow, corvane::dialup::FlowControl::RtsCts);
  EXPECT_EQ(modem.entry->phone, "0,5551234");
  EXPECT_EQ(modem.entry->init, "ATZ E0");
  EXPECT_EQ(modem.entry->local, "192.0.2.1");
  EXPECT_EQ(modem.entry->remote, "192.0.2.2");
  EXPECT_EQ(modem.entry->mtu, 296u);
  EXPECT_EQ(modem.entry->timeoutSeconds, 5u);
  EXPECT_EQ(modem.entry->interface, "sl7");
}

// Each case is one section [E] that is unusable for one reason. The entry is found, so missing
// stays false, and the result has no entry, the listed error code and a problem naming the
// offending key. A missing device gives ERROR_DEVICE_DOES_NOT_EXIST, and a missing or three-part
// local address gives ERROR_SLIP_REQUIRES_IP. Every other bad value, such as speed=fast, mtu=20,
// timeout=0 or a 17-character interface, gives ERROR_CANNOT_FIND_PHONEBOOK_ENTRY.
TEST(Phonebook, UnusableEntriesSayWhy) {
  struct Case {
    const char* lines;
    DWORD error;
    const char* mentions;
  } cases[] = {
      {"local=10.0.0.1\nremote=10.0.0.2\n", ERROR_DEVICE_DOES_NOT_EXIST, "device"},
      {"device=/dev/x\nremote=10.0.0.2\n", ERROR_SLIP_REQUIRES_IP, "local"},
      {"device=/dev/x\nlocal=10.0.0\nremote=10.0.0.2\n", ERROR_SLIP_REQUIRES_IP, "IPv4"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\nspeed=fast\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "speed"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\nflow=xonxoff\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "flow"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\nmtu=20\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "mtu"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\ntimeout=0\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "timeout"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\ninterface=a-very-long-name0\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "interface"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\nnetworks=10.1.0.0/16,10.2.0.1/24\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "networks"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\nsend1=slip\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "send1 has no expect1"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\nexpect1=a\nexpect3=c\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "expect3"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\nexpect1=\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "expect1"},
      {"device=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\nexpect1=a\nsend1=\\q\n",
       ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "send1"},
  };
  // The chat cases at the end of the table refuse a send1 with no expect1, an expect3 with no
  // expect2 before it, an empty expect1, and a send1 holding the escape \q.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    auto found = FindEntryInText("E", std::string("[E]\n") + c.lines);
    EXPECT_FALSE(found.entry);
    EXPECT_FALSE(found.missing);
    EXPECT_EQ(found.error, c.error);
    EXPECT_NE(found.problem.find(c.mentions), std::string::npos) << found.problem;
  }
  // An unknown name is the only case here with missing set; its error code equals that of the
  // unusable entries, so callers must read missing to tell the two apart.
  auto missing = FindEntryInText("Nowhere", kBook);
  EXPECT_TRUE(missing.missing);
  EXPECT_EQ(missing.error, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

TEST(Phonebook, NetworksBehindTheDeviceAndTheDialogue) {
  // networks takes a comma list where a space may follow the comma, and a bare address means a
  // single host; sendN/expectN pairs become chat steps in index order, with send0 standing alone
  // before any expect.
  auto found = FindEntryInText("Slip Host",
                               "[Slip Host]\ndevice=/dev/ttyS0\nlocal=10.0.0.1\nremote=10.0.0.2\n"
                               "networks=10.1.0.0/16, 192.0.2.7\n"
                               "send0=\\r\\c\nexpect1=login:\nsend1=corvane\n"
                               "expect2=Password:\nsend2=\\ssecret\\s\\c\n"
                               "expect3=SLIP mode\\r\\n\n");
  ASSERT_TRUE(found.entry) << found.problem;
  ASSERT_EQ(found.entry->networks.size(), 2u);
  EXPECT_EQ(found.entry->networks[0].address, 0x0A010000u);
  EXPECT_EQ(found.entry->networks[0].mask, 0xFFFF0000u);
  EXPECT_EQ(found.entry->networks[1].mask, 0xFFFFFFFFu);
  // Escapes as the steps show them: \r is a carriage return and \s a space. A send gets a carriage
  // return appended unless it ends in \c, so send1 corvane becomes corvane\r while send2
  // \ssecret\s\c becomes ' secret '. expect3 has no send3, which gives an empty send.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"", "\r"}, {"login:", "corvane\r"}, {"Password:", " secret "}, {"SLIP mode\r\n", ""}};
  ASSERT_EQ(found.entry->chat.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(found.entry->chat[i].expect, steps[i].first);
    EXPECT_EQ(found.entry->chat[i].send, steps[i].second);
  }
}

// The example phonebook people copy must hold only entries that dial.
TEST(Phonebook, EveryEntryOfTheSamplePhonebookIsUsable) {
  // CORVANE_SOURCE_DIR must be defined when this test is compiled; the sample is read in place
  // from the source tree.
  std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/phonebook.ini";
  auto names = corvane::dialup::EntryNames({sample});
  EXPECT_EQ(names.size(), 4u);
  for (const std::string& name : names) {
    auto found = corvane::dialup::FindEntry(name, {sample});
    EXPECT_TRUE(found.entry) << name << ": " << found.problem;
  }
  auto host = corvane::dialup::FindEntry("Slip host", {sample});
  ASSERT_TRUE(host.entry);
  // The Slip host entry's final expect must decode to text ending in CR LF.
  EXPECT_EQ(host.entry->chat.back().expect, "SLiRP Ready ...\r\n");
}

class PhonebookFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test processes from sharing a directory; TearDown removes it
    // together with everything written into it.
    dir_ = std::filesystem::temp_directory_path() / ("corvane-pb-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const char* name, const std::string& text) {
    auto path = dir_ / name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when its path is returned.
    std::ofstream(path) << text;
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(PhonebookFiles, PerUserEntryWinsOverSystemWide) {
  std::string user = Write("user.ini", "[Shared]\ndevice=/dev/user\nlocal=10.0.0.1\nremote=10.0.0.2\n");
  std::string system = Write("system.ini",
                             "[SHARED]\ndevice=/dev/system\nlocal=10.0.0.1\nremote=10.0.0.2\n"
                             "[Only System]\ndevice=/dev/sys2\nlocal=10.0.0.1\nremote=10.0.0.2\n");
  // Books are searched in list order and the first match wins; a nonexistent file in the list is
  // passed over rather than failing the lookup.
  std::vector<std::string> books = {user, system, dir_.string() + "/absent.ini"};
  EXPECT_EQ(corvane::dialup::FindEntry("shared", books).entry->device, "/dev/user");
  EXPECT_EQ(corvane::dialup::FindEntry("only system", books).entry->device, "/dev/sys2");
  EXPECT_TRUE(corvane::dialup::FindEntry("neither", books).missing);
  // EntryNames merges the books in order and drops any name already seen regardless of case,
  // keeping the first spelling: Shared, not SHARED.
  EXPECT_EQ(corvane::dialup::EntryNames(books), (std::vector<std::string>{"Shared", "Only System"}));
}

TEST_F(PhonebookFiles, EntryNamesUpTo255Characters) {
  // 255 characters is the longest accepted name. One more makes even an exact match come back as
  // not found, and the empty name never matches.
  std::string longest(255, 'n');
  std::string book = Write("long.ini", "[" + longest + "]\ndevice=/dev/x\nlocal=10.0.0.1\n"
                                       "remote=10.0.0.2\n[" + longest + "n]\ndevice=/dev/y\n");
  EXPECT_TRUE(corvane::dialup::FindEntry(longest, {book}).entry);
  auto tooLong = corvane::dialup::FindEntry(longest + "n", {book});
  EXPECT_FALSE(tooLong.entry);
  EXPECT_EQ(tooLong.error, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
  EXPECT_FALSE(corvane::dialup::FindEntry("", {book}).entry);
}

// A CR in a name dialled but was never found again by status or hang-up:
// names with control characters are refused, in the file and when asked for.
TEST_F(PhonebookFiles, NamesWithControlCharactersAreRefused) {
  std::string book = Write("ctl.ini", "[Lab\rOne]\ndevice=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\n"
                                      "[Tab\there]\ndevice=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\n"
                                      "[Plain]\ndevice=/dev/x\nlocal=10.0.0.1\nremote=10.0.0.2\n");
  // The first two names sit in the file with CR and tab, and the last two are only asked for. Each
  // is refused with a problem sentence that says why yet echoes none of the control characters.
  for (const char* name : {"Lab\rOne", "Tab\there", "Plain\n", "Bell\a"}) {
    SCOPED_TRACE(name);
    auto found = corvane::dialup::FindEntry(name, {book});
    EXPECT_FALSE(found.entry);
    EXPECT_FALSE(found.missing);
    EXPECT_EQ(found.error, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    EXPECT_NE(found.problem.find("control characters"), std::string::npos) << found.problem;
    EXPECT_EQ(found.problem.find_first_of("\r\n\t\a"), std::string::npos) << found.problem;
  }
  // Entries whose section names hold control characters are left out of the name list too.
  EXPECT_EQ(corvane::dialup::EntryNames({book}), (std::vector<std::string>{"Plain"}));
  auto inFile = corvane::dialup::FindEntryInText("Lab\rOne", "[Lab\rOne]\ndevice=/dev/x\n");
  EXPECT_FALSE(inFile.entry);
  EXPECT_EQ(inFile.problem.find('\r'), std::string::npos) << inFile.problem;
}

TEST(PhonebookLocations, PerUserFromXdgConfigHomeThenEtc) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  // An absolute XDG_CONFIG_HOME gives the per-user book under corvane/, and the system-wide book
  // under /etc follows it.
  setenv("XDG_CONFIG_HOME", "/home/u/cfg", 1);
  EXPECT_EQ(corvane::dialup::DefaultPhonebooks(),
            (std::vector<std::string>{"/home/u/cfg/corvane/phonebook.ini",
                                      "/etc/corvane/phonebook.ini"}));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(corvane::dialup::DefaultPhonebooks().front(), "/home/u/.config/corvane/phonebook.ini");
  // Restores the variable, or removes it if it was unset, so later tests see the caller's
  // environment.
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

// A personal phonebook is the caller's only when the caller owns it and no
// one else may write it: root with a user's XDG_CONFIG_HOME (sudo -E) must
// not dial that user's entries.
TEST_F(PhonebookFiles, APersonalPhonebookThatIsNotTheCallersOwnIsLeftOut) {
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool used;
  };
  // other is a uid that is not the caller's: 65534 when running as root, else root.
  const uid_t me = getuid(), other = me == 0 ? 65534 : 0;
  const std::string book = (dir_ / "corvane" / "phonebook.ini").string();
  std::filesystem::create_directories(dir_ / "corvane");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  for (const Case& c : {Case{"the caller's own", me, 0644, true},
                        Case{"the caller's, but every user may write it", me, 0666, false},
                        Case{"the caller's, but its group may write it", me, 0664, false},
                        Case{"another user's", other, 0644, false}}) {
    SCOPED_TRACE(c.what);
    std::ofstream(book) << "[Device]\ndevice=/dev/ttyS0\nlocal=10.0.0.1\nremote=10.0.0.2\n";
    ASSERT_EQ(chmod(book.c_str(), c.mode), 0);
    // chown to another uid succeeds only for root here. For an ordinary user the other-owner case
    // is skipped, while a failure as root fails the test.
    if (chown(book.c_str(), c.owner, static_cast<gid_t>(-1)) != 0) {
      ASSERT_NE(me, 0u) << "root could not give the file away";
      continue;  // an ordinary user cannot give a file away
    }
    const auto books = corvane::dialup::DefaultPhonebooks();
    // A personal book that fails the ownership or write-permission check is dropped from the list,
    // not reported; ForeignPhonebookProblem returns an empty string exactly when the book is used.
    EXPECT_EQ(books.front() == book, c.used);
    EXPECT_EQ(books.back(), "/etc/corvane/phonebook.ini");
    EXPECT_EQ(corvane::dialup::ForeignPhonebookProblem(book).empty(), c.used);
  }
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
