/*
 * Checks how WritePrivateProfileStringA edits a settings file: a changed value rewrites only its
 * line, a new key goes to the end of the first matching section, a new section goes to the end of
 * the file, and a null value or key deletes. Most tests take the fixture, apply the expected edit
 * with std::string operations and compare the whole file byte for byte. Other tests check that
 * names or values able to add lines are refused, that permission bits, symbolic links and a last
 * line ending in a bare CR are kept, and that a failed write leaves the old file and no temporary
 * file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_text.h"
#include "temp_dir.h"
#include "win32/windows.h"

namespace {

using corvane::basics_test::ReadFile;
using corvane::testing::TempDir;
using corvane::basics_test::WriteFile;

// A settings file as a person or an installer may have left it: a comment
// before the first section, odd spacing, a comment inside a section, blank
// lines, another section, an unknown key, CRLF endings, no final line end.
const std::string kFixture =
    "; written by the installer\r\n"
    "[Init]\r\n"
    "connName = Device Link\r\n"
    " devurl = http://10.0.0.2/old \r\n"
    "; keep this comment\r\n"
    "Unknown=kept as is  \r\n"
    "\r\n"
    "\r\n"
    "[Other]\r\n"
    "DevURL=not this one\r\n"
    "[init]\r\n"
    "second=section of the same name";

// Each test gets its own scratch folder; Path() names a file in it, current.cfg by default.
class ProfileWrite : public ::testing::Test {
 protected:
  std::string Path(const std::string& name = "current.cfg") const { return scratch_.File(name); }
  TempDir scratch_;
};

TEST_F(ProfileWrite, ReplacesOnlyTheValueAndKeepsEveryOtherByte) {
  WriteFile(Path(), kFixture);
  ASSERT_TRUE(WritePrivateProfileStringA("init", "DevURL", "http://10.0.0.9/new", Path().c_str()));
  std::string expected = kFixture;
  expected.replace(expected.find(" devurl = http://10.0.0.2/old "), 30, "devurl=http://10.0.0.9/new");
  EXPECT_EQ(ReadFile(Path()), expected);
}

TEST_F(ProfileWrite, AppendsANewKeyAtTheEndOfItsSectionBeforeBlankLines) {
  WriteFile(Path(), kFixture);
  ASSERT_TRUE(WritePrivateProfileStringA("INIT", "DevIP", "10.0.0.9", Path().c_str()));
  std::string expected = kFixture;
  // "[Init]" matches "INIT" and is the first such section, so the trailing "[init]" is untouched;
  // adding 2 skips the CRLF of the "Unknown" line, so the new line comes before the two blank
  // lines.
  expected.insert(expected.find("\r\n\r\n\r\n[Other]") + 2, "DevIP=10.0.0.9\r\n");
  EXPECT_EQ(ReadFile(Path()), expected);
}

TEST_F(ProfileWrite, NewSectionGoesAtTheEndInTheFilesLineEnding) {
  WriteFile(Path(), kFixture);
  ASSERT_TRUE(WritePrivateProfileStringA("InternetShortcut", "URL", "http://h/", Path().c_str()));
  // The fixture ends without a line end, so a CRLF is added first; the new header and key then use
  // CRLF like the rest of the file.
  EXPECT_EQ(ReadFile(Path()), kFixture + "\r\n[InternetShortcut]\r\nURL=http://h/\r\n");

  WriteFile(Path("unix.cfg"), "[a]\nx=1\n");
  ASSERT_TRUE(WritePrivateProfileStringA("a", "y", "2", Path("unix.cfg").c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("b", "z", "3", Path("unix.cfg").c_str()));
  // In an LF-only file the added key and the new section use LF, and no blank line is put before
  // the section.
  EXPECT_EQ(ReadFile(Path("unix.cfg")), "[a]\nx=1\ny=2\n[b]\nz=3\n");
}

// A new file has no line ending to copy and is written with CRLF; a missing folder fails with
// ERROR_PATH_NOT_FOUND and is not created.
TEST_F(ProfileWrite, CreatesTheFileButNotItsDirectory) {
  const std::string windowsPath = scratch_.Path() + "\\corvLink.url";
  ASSERT_TRUE(WritePrivateProfileStringA("InternetShortcut", "URL", "http://10.0.0.2/",
                                         windowsPath.c_str()));
  EXPECT_EQ(ReadFile(Path("corvLink.url")), "[InternetShortcut]\r\nURL=http://10.0.0.2/\r\n");

  const std::string inMissingDirectory = scratch_.File("missing/current.cfg");
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("init", "DevURL", "x", inMissingDirectory.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(scratch_.File("missing")));
}

// Deleting a key removes its whole line, line end included, matching the key without regard to
// case; a null key removes the header and every line up to the next header.
TEST_F(ProfileWrite, NullValueDeletesTheKeyAndNullKeyTheSection) {
  WriteFile(Path(), kFixture);
  ASSERT_TRUE(WritePrivateProfileStringA("init", "DEVURL", nullptr, Path().c_str()));
  std::string expected = kFixture;
  expected.erase(expected.find(" devurl"), std::string(" devurl = http://10.0.0.2/old \r\n").size());
  EXPECT_EQ(ReadFile(Path()), expected);

  ASSERT_TRUE(WritePrivateProfileStringA("other", nullptr, nullptr, Path().c_str()));
  expected.erase(expected.find("[Other]"), std::string("[Other]\r\nDevURL=not this one\r\n").size());
  EXPECT_EQ(ReadFile(Path()), expected);

  // Deleting what is not there changes nothing and creates nothing.
  EXPECT_TRUE(WritePrivateProfileStringA("init", "absent", nullptr, Path().c_str()));
  EXPECT_EQ(ReadFile(Path()), expected);
  EXPECT_TRUE(WritePrivateProfileStringA("init", "k", nullptr, Path("none.cfg").c_str()));
  EXPECT_FALSE(std::filesystem::exists(Path("none.cfg")));
}

// The write goes through the link into real.cfg: the link stays a link, the mode stays 0640, and
// the two entries left are the link and its target, so no temporary file remains.
TEST_F(ProfileWrite, KeepsPermissionBitsAndSymbolicLinks) {
  WriteFile(Path("real.cfg"), "[init]\nconnName=c\n");
  ASSERT_EQ(::chmod(Path("real.cfg").c_str(), 0640), 0);
  std::filesystem::create_symlink("real.cfg", Path());
  ASSERT_TRUE(WritePrivateProfileStringA("init", "DevIP", "1.2.3.4", Path().c_str()));

  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(ReadFile(Path("real.cfg")), "[init]\nconnName=c\nDevIP=1.2.3.4\n");
  struct stat info;
  ASSERT_EQ(::stat(Path("real.cfg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.Path()),
                          std::filesystem::directory_iterator()),
            2);
}

// Each row puts a line break, an '=' in a key, a ']' in a section, or a leading blank, ';' or '['
// into a name or value; every one must fail with ERROR_INVALID_PARAMETER and leave the file
// unchanged.
TEST_F(ProfileWrite, RefusesTextThatWouldAddLines) {
  WriteFile(Path(), kFixture);
  const char* cases[][3] = {
      {"init", "DevURL", "http://x/\r\n[init]\r\nconnName=evil"},
      {"init", "DevURL", "http://x/\nconnName=evil"},
      {"init", "Dev\nURL", "x"},
      {"init", "a=b", "x"},
      {"in]it", "k", "x"},
      {"in\nit", "k", "x"},
      // Lines that would read back as a section header, a comment or another name.
      {"init", "[init]", "x"},
      {"init", ";DevURL", "x"},
      {"init", " DevURL", "x"},
      {" init", "DevURL", "x"},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA(c[0], c[1], c[2], Path().c_str())) << c[1];
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(ReadFile(Path()), kFixture);
}

// A last line that ends in a bare CR keeps its bytes and its meaning when a
// line is added behind it, and the added line reads back.
TEST_F(ProfileWrite, LastLineEndingInABareCarriageReturn) {
  // The CR is kept and an LF added after it, in the ending the file uses elsewhere. The second row
  // shows that "[init" cut off by the CR still counts as section init, since no new header is
  // added.
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"[init]\r\nconnName=Device Link\r", "[init]\r\nconnName=Device Link\r\nDevURL=x\r\n"},
      {"[init\r", "[init\r\nDevURL=x\r\n"},
      {"[other]\nconnName=Device Link\r", "[other]\nconnName=Device Link\r\n[init]\nDevURL=x\n"},
  };
  for (const Case& c : cases) {
    WriteFile(Path(), c.before);
    ASSERT_TRUE(WritePrivateProfileStringA("init", "DevURL", "x", Path().c_str()));
    EXPECT_EQ(ReadFile(Path()), c.after) << c.before;
    char value[256];
    GetPrivateProfileStringA("init", "DevURL", nullptr, value, sizeof value, Path().c_str());
    EXPECT_STREQ(value, "x") << c.before;
  }
  // The loop leaves the third row's file in place, so this checks that the CR kept after "Device
  // Link" is not part of the value.
  char connName[256];
  GetPrivateProfileStringA("other", "connName", nullptr, connName, sizeof connName, Path().c_str());
  EXPECT_STREQ(connName, "Device Link");
}

// A directory at the path cannot be read as settings; the write fails and the directory and what
// it holds stay.
TEST_F(ProfileWrite, UnreadableTargetIsNeverReplaced) {
  std::filesystem::create_directory(Path());
  WriteFile(Path() + "/inside", "x");
  EXPECT_FALSE(WritePrivateProfileStringA("init", "DevURL", "x", Path().c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  EXPECT_EQ(ReadFile(Path() + "/inside"), "x");
}

// A write that cannot complete (here: the file size limit, as a full disk
// would) reports FALSE and leaves the old file exactly as it was.
TEST_F(ProfileWrite, FailedWriteLeavesTheOldFile) {
  // The file size limit and ignored SIGXFSZ are set only in a child so they do not reach the test
  // process; with the signal ignored, writing past 1024 bytes fails instead of killing the child,
  // so exit code 0 means the call returned FALSE.
  WriteFile(Path(), kFixture);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string huge(4096, 'x');
    BOOL ok = WritePrivateProfileStringA("init", "DevURL", huge.c_str(), Path().c_str());
    ::_exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
  EXPECT_EQ(ReadFile(Path()), kFixture);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "the temporary file was left behind";
}

TEST_F(ProfileWrite, ReadsBackWhatItWrote) {
  const std::string value(300, 'v');
  ASSERT_TRUE(WritePrivateProfileStringA("init", "DevURL", value.c_str(), Path().c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("init", "DevIP", "10.0.0.2", Path().c_str()));
  char buffer[256];
  EXPECT_EQ(GetPrivateProfileStringA("init", "devurl", nullptr, buffer, sizeof buffer,
                                     Path().c_str()),
            255u);
  EXPECT_EQ(std::string(buffer), value.substr(0, 255));
  EXPECT_EQ(GetPrivateProfileStringA("init", "DevIP", nullptr, buffer, sizeof buffer,
                                     Path().c_str()),
            8u);
}

}  // namespace
