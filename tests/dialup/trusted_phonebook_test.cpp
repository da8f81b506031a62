// The system phonebook may sit behind root's symbolic links (/etc/corvane ->
// /opt/corvane-etc, say): each link on the way must be root's, and each
// folder it leads to is checked as the path's own folders are.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "link_fixture.h"
#include "trusted_phonebook.h"
#include "user_bench.h"

namespace corvane::dialup::testing {
namespace {

using TrustedPhonebook = LinkTest;

// An arbitrary non-root uid, given to the folder and the link that must be refused.
constexpr uid_t kSomeUser = 4242;

TEST_F(TrustedPhonebook, RootsSymbolicLinksAreFollowedAndCheckedLinkByLink) {
  // The system phonebook here holds only a comment line; each entry the cases look up is in the
  // copies written below under /etc/corvane.
  testbed::SystemPhonebook system("; the entries are further down\n");
  const std::string entry = std::string("[Device]\ndevice=/dev/ttyS0\nlocal=") + kPcAddress + "\nremote=" +
                            kDeviceAddress + "\n";
  ASSERT_EQ(mkdir("/etc/corvane/real", 0755), 0);
  std::ofstream("/etc/corvane/real/phonebook.ini") << entry;
  ASSERT_EQ(mkdir("/etc/corvane/theirs", 0755), 0);
  std::ofstream("/etc/corvane/theirs/phonebook.ini") << entry;
  // The folder belongs to kSomeUser while the link to it stays root's, so the refusal comes from
  // the folder and not from the link.
  ASSERT_EQ(chown("/etc/corvane/theirs", kSomeUser, kSomeUser), 0);
  ASSERT_EQ(symlink("/etc/corvane/real", "/etc/corvane/linked"), 0);
  // The relative target resolves from /etc/corvane through ../corvane/./real back to
  // /etc/corvane/real/phonebook.ini.
  ASSERT_EQ(symlink("../corvane/./real/phonebook.ini", "/etc/corvane/relative.ini"), 0);
  ASSERT_EQ(symlink("real", "/etc/corvane/not-roots"), 0);
  // lchown changes the owner of the link itself; the folder it points to stays root's.
  ASSERT_EQ(lchown("/etc/corvane/not-roots", kSomeUser, kSomeUser), 0);
  ASSERT_EQ(symlink("theirs", "/etc/corvane/to-theirs"), 0);
  // A link that points to itself, so resolving it fails with the system's error for too many
  // levels of symbolic links.
  ASSERT_EQ(symlink("loop", "/etc/corvane/loop"), 0);
  struct Case {
    const char* path;
    const char* says;  // nullptr: the entry is found
  };
  for (const Case& c : {
           Case{"/etc/corvane/linked/phonebook.ini", nullptr},
           Case{"/etc/corvane/relative.ini", nullptr},
           Case{"/etc/corvane/not-roots/phonebook.ini",
                "/etc/corvane/not-roots is a symbolic link that is not owned by root"},
           Case{"/etc/corvane/to-theirs/phonebook.ini", "/etc/corvane/theirs is not owned by root"},
           Case{"/etc/corvane/loop/phonebook.ini", "Too many levels of symbolic links"},
       }) {
    SCOPED_TRACE(c.path);
    // When no entry is found, found.problem gives the reason, which the failing cases search for
    // their expected text.
    Lookup found = FindEntryInTrustedPhonebook("Device", c.path);
    if (!c.says) {
      ASSERT_TRUE(found.entry) << found.problem;
      EXPECT_EQ(found.entry->remote, kDeviceAddress);
    } else {
      EXPECT_FALSE(found.entry);
      EXPECT_NE(found.problem.find(c.says), std::string::npos) << found.problem;
    }
  }
}

}  // namespace
}  // namespace corvane::dialup::testing
