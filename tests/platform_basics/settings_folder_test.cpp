// The user's settings folder on disk: made private, entered, and its
// current.cfg following the administrator's template only while the user has
// not changed it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "child_run.h"
#include "ci_policy.h"
#include "platform/user_settings_folder.h"
#include "temp_dir.h"

namespace corvane::basics_test {
namespace {

namespace fs = std::filesystem;
using corvane::platform::EnterUserSettingsFolder;
using corvane::platform::SettingsFolderPlaces;

class SettingsFolderTest : public ::testing::Test {
 protected:
  ~SettingsFolderTest() override { fs::current_path(back_); }

  SettingsFolderPlaces Places() const {
    return {fs::path(scratch_.Path()) / "data", fs::path(scratch_.Path()) / "etc" / "current.cfg"};
  }
  void SetTemplate(const std::string& text) { scratch_.Write("etc/current.cfg", text); }
  std::string Settings() const { return scratch_.Read("data/corvane/current.cfg"); }
  void Enter() { ASSERT_EQ(EnterUserSettingsFolder(Places()), ""); }

  corvane::testing::TempDir scratch_;
  fs::path back_ = fs::current_path();
};

// Both ways of starting read one file: the folder is entered whatever the
// folder the program started in, made private on the way.
TEST_F(SettingsFolderTest, TheFolderIsMadePrivateAndEnteredFromAnywhere) {
  SetTemplate("[init]\nconnName=Device\n");
  Enter();
  const fs::path folder = Places().dataHome / "corvane";
  EXPECT_EQ(fs::current_path(), folder);
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((folder / "current.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Settings(), "[init]\nconnName=Device\n");
}

// The copy follows the template while it is unchanged; a change of the
// user's own, or dialgate's own write, is never overwritten by a later
// template.
TEST_F(SettingsFolderTest, AnUnchangedCopyFollowsTheTemplateAndAChangedOneStays) {
  SetTemplate("[init]\n;connName=Device\n");
  Enter();
  SetTemplate("[init]\nconnName=Device\n");
  Enter();
  EXPECT_EQ(Settings(), "[init]\nconnName=Device\n") << "an unchanged copy did not follow";

  scratch_.Write("data/corvane/current.cfg", "[init]\nconnName=Device\nDevURL=http://10.0.0.9/\n");
  SetTemplate("[init]\nconnName=Other\n");
  Enter();
  EXPECT_EQ(Settings(), "[init]\nconnName=Device\nDevURL=http://10.0.0.9/\n") << "the user's change was lost";
}

// A current.cfg from before any record (the menu's earlier copy, say) or a
// symbolic link in its place is the user's; without a template nothing is made.
TEST_F(SettingsFolderTest, FilesWithoutARecordAndLinksAreTheUsers) {
  Enter();
  EXPECT_FALSE(fs::exists(Places().dataHome / "corvane" / "current.cfg")) << "made without a template";

  scratch_.Write("data/corvane/current.cfg", "[init]\nconnName=Old\n");
  SetTemplate("[init]\nconnName=New\n");
  Enter();
  EXPECT_EQ(Settings(), "[init]\nconnName=Old\n");

  fs::remove(Places().dataHome / "corvane" / "current.cfg");
  scratch_.Write("mine.cfg", "[init]\nconnName=Mine\n");
  fs::create_symlink(fs::path(scratch_.Path()) / "mine.cfg", Places().dataHome / "corvane" / "current.cfg");
  Enter();
  EXPECT_EQ(scratch_.Read("mine.cfg"), "[init]\nconnName=Mine\n");
  EXPECT_TRUE(fs::is_symlink(Places().dataHome / "corvane" / "current.cfg"));
}

// A folder of another user, or a symbolic link of another user on the way,
// is refused, and the program stays where it was; the user's own link is
// followed.
TEST_F(SettingsFolderTest, AnotherUsersFolderOrLinkIsRefused) {
  if (::geteuid() != 0) {
    if (corvane::testing::SkippingForbidden()) FAIL() << "needs root to make files of another user (CI=true)";
    GTEST_SKIP() << "needs root to make files of another user";
  }
  SetTemplate("[init]\nconnName=Device\n");
  const fs::path elsewhere = fs::path(scratch_.Path()) / "elsewhere";
  fs::create_directories(elsewhere / "corvane");
  fs::create_directories(Places().dataHome);
  fs::permissions(scratch_.Path(), fs::perms::all);  // nobody may pass and write, as in /tmp
  fs::permissions(Places().dataHome, fs::perms::all);

  fs::create_symlink(elsewhere / "corvane", Places().dataHome / "corvane");
  ASSERT_EQ(::lchown((Places().dataHome / "corvane").c_str(), kNobody, kNobody), 0);
  EXPECT_NE(EnterUserSettingsFolder(Places()).find("symbolic link of another user"), std::string::npos);
  EXPECT_EQ(fs::current_path(), back_);
  EXPECT_FALSE(fs::exists(elsewhere / "corvane" / "current.cfg"));

  ASSERT_EQ(::lchown((Places().dataHome / "corvane").c_str(), 0, 0), 0);
  Enter();
  EXPECT_EQ(scratch_.Read("elsewhere/corvane/current.cfg"), "[init]\nconnName=Device\n");

  // Run as nobody, root's folder is another user's.
  const int status = RunInChild([&] { return EnterUserSettingsFolder(Places()).empty() ? 0 : 1; },
                                {.asNobody = true});
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace corvane::basics_test
