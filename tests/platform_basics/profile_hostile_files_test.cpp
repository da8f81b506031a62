// Settings files that another user, a careless copy or a killed save put in
// the way: nothing hangs, floods memory, is replaced against its read-only
// bit, or is written through a link somebody else planted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_run.h"
#include "ci_policy.h"
#include "file_text.h"
#include "temp_dir.h"
#include "win32/windows.h"

namespace {

using corvane::basics_test::ChildLimits;
using corvane::basics_test::kNobody;
using corvane::basics_test::ReadFile;
using corvane::basics_test::RunInChild;
using corvane::testing::TempDir;
using corvane::basics_test::WriteFile;

const std::string kSettings = "[init]\r\nconnName=Device Link\r\n";

std::string Read(const std::string& path, const char* key) {
  char value[256];
  GetPrivateProfileStringA("init", key, "(none)", value, sizeof value, path.c_str());
  return value;
}

bool SkipUnlessRoot() {
  if (::geteuid() == 0) return false;
  if (corvane::testing::SkippingForbidden()) ADD_FAILURE() << "needs root (CI=true)";
  return true;
}

std::size_t EntriesIn(const std::filesystem::path& folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

class ProfileHostileFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name = "current.cfg") const { return scratch_.File(name); }
  TempDir scratch_;
};

// What is not a small regular file reads as unreadable (the default) and is
// never written, at once: no hang on a FIFO, no flood from a device or a huge
// file.
TEST_F(ProfileHostileFiles, OnlySmallRegularFilesAreReadOrWritten) {
  WriteFile(Path("huge.cfg"), kSettings + std::string(2 * 1024 * 1024, '\n'));
  ASSERT_EQ(::mkfifo(Path("fifo.cfg").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", Path("zero.cfg"));
  for (const char* name : {"huge.cfg", "fifo.cfg", "zero.cfg"}) {
    const std::string path = Path(name);
    const int outcome = RunInChild(
        [&] {
          const bool readAsMissing = Read(path, "connName") == "(none)";
          const bool writeRefused = !WritePrivateProfileStringA("init", "DevIP", "10.0.0.9", path.c_str());
          return readAsMissing && writeRefused ? 0 : 1;
        },
        ChildLimits{.seconds = 5, .memoryBytes = 512u << 20});
    EXPECT_EQ(outcome, 0) << name << (outcome < 0 ? ": crashed, hung or ran out of memory" : "");
  }
  EXPECT_EQ(ReadFile(Path("huge.cfg")).size(), kSettings.size() + 2 * 1024 * 1024);
  EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo.cfg")));
}

TEST_F(ProfileHostileFiles, ReadOnlyFileIsNotReplaced) {
  WriteFile(Path(), kSettings);
  ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("init", "DevIP", "10.0.0.9", Path().c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFile(Path()), kSettings);
  struct stat info;
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

// The folder forbids the temporary file a save writes; the file itself may
// be written, so the save still happens, in place.
TEST_F(ProfileHostileFiles, WritableFileInAReadOnlyFolderIsSaved) {
  WriteFile(Path(), kSettings);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(scratch_.Path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(Path().c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0555), 0);
  const std::string path = Path();
  const int outcome = RunInChild(
      [&] { return WritePrivateProfileStringA("init", "DevIP", "10.0.0.9", path.c_str()) ? 0 : 1; },
      ChildLimits{.asNobody = true});
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(ReadFile(Path()), kSettings + "DevIP=10.0.0.9\r\n");
  EXPECT_EQ(EntriesIn(scratch_.Path()), 1u);
}

// Temporary files of saves whose process is gone are removed by the next
// save; those of a save still running, and other names, stay.
TEST_F(ProfileHostileFiles, NextSaveRemovesLeftoversOfKilledSaves) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getppid());
  for (const std::string& name :
       {".current.cfg.new-" + dead + "-0", ".current.cfg.new-" + dead + "-17",
        ".current.cfg.new-" + alive + "-3", std::string(".current.cfg.new-x-1"), ".other.cfg.new-" + dead + "-0"}) {
    WriteFile(Path(name), "partial");
  }
  WriteFile(Path(), kSettings);
  ASSERT_TRUE(WritePrivateProfileStringA("init", "DevIP", "10.0.0.9", Path().c_str()));
  EXPECT_FALSE(std::filesystem::exists(Path(".current.cfg.new-" + dead + "-0")));
  EXPECT_FALSE(std::filesystem::exists(Path(".current.cfg.new-" + dead + "-17")));
  EXPECT_TRUE(std::filesystem::exists(Path(".current.cfg.new-" + alive + "-3")));
  EXPECT_TRUE(std::filesystem::exists(Path(".current.cfg.new-x-1")));
  EXPECT_TRUE(std::filesystem::exists(Path(".other.cfg.new-" + dead + "-0")));
}

// Root saving in a folder everybody can write: a link planted there by
// another user is neither written through nor read through.
TEST_F(ProfileHostileFiles, LinksPlantedByAnotherUserAreNotFollowed) {
  if (SkipUnlessRoot()) GTEST_SKIP() << "needs root to plant another user's link";
  ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0777), 0);
  WriteFile(Path("victim"), kSettings);
  for (const char* name : {"current.cfg", "corvLink.url"}) {
    std::filesystem::create_symlink(Path("victim"), Path(name));
    ASSERT_EQ(::lchown(Path(name).c_str(), kNobody, kNobody), 0);
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("init", "DevIP", "10.0.0.9", Path(name).c_str())) << name;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << name;
    EXPECT_EQ(Read(Path(name), "connName"), "(none)") << name;
    EXPECT_TRUE(std::filesystem::is_symlink(Path(name))) << name;
  }
  EXPECT_EQ(ReadFile(Path("victim")), kSettings);

  // The same link made by root itself is followed.
  ASSERT_EQ(::lchown(Path().c_str(), 0, 0), 0);
  EXPECT_TRUE(WritePrivateProfileStringA("init", "DevIP", "10.0.0.9", Path().c_str()));
  EXPECT_EQ(ReadFile(Path("victim")), kSettings + "DevIP=10.0.0.9\r\n");
}

// A link of one's own whose target does not exist yet: the save creates the
// target and the link stays.
TEST_F(ProfileHostileFiles, DanglingLinkGetsItsTargetCreated) {
  std::filesystem::create_directory(Path("real"));
  std::filesystem::create_symlink("real/settings.cfg", Path());
  ASSERT_TRUE(WritePrivateProfileStringA("init", "DevIP", "10.0.0.9", Path().c_str()));
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(ReadFile(Path("real/settings.cfg")), "[init]\r\nDevIP=10.0.0.9\r\n");
  EXPECT_EQ(Read(Path(), "DevIP"), "10.0.0.9");
}

}  // namespace
