// The settings file as the launcher reads it: real files, a current
// directory of the test's choosing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "fake_services.h"
#include "launcher/settings.h"
#include "temp_dir.h"

namespace corvane::testing {
namespace {

// Keeps a fake current directory and a ScopedService registration of it together for the object's
// lifetime; the last test ends one such object's scope before building the next, so each read
// depends on the registration in force at that moment.
struct SettingsAt {
  explicit SettingsAt(const std::string& directory) : currentDirectory(directory) {}
  FakeCurrentDirectory currentDirectory;
  // Members are built in the order they are declared, so this registration is made from an already
  // constructed fake and is destroyed before it.
  corvane::platform::ScopedService<corvane::platform::CurrentDirectory> use{currentDirectory};
};

TEST(Settings, KeysMatchInAnyCaseAndLongValuesAreCutTo255) {
  TempDir dir;
  // The prefix has 16 characters and the padding 284, so the value is 300 characters long and
  // should read back as its first 255.
  const std::string longUrl = "http://10.0.0.9/" + std::string(284, 'a');
  // Section and keys are written in other cases than they are read in, with CRLF line ends.
  dir.Write("current.cfg", "[INIT]\r\ndevurl=" + longUrl + "\r\nCONNNAME=Device\r\n");
  SettingsAt settings(dir.Path());

  EXPECT_EQ(std::string(ReadSetting("connName")), "Device");
  EXPECT_EQ(std::string(ReadSetting("DevURL")), longUrl.substr(0, 255));
  EXPECT_EQ(std::string(ReadSetting("DevIP")), "") << "a missing key reads as empty";
}

// Far more than the 243 characters a fixed 256-byte path would leave room for.
TEST(Settings, ADeepCurrentDirectoryStillFindsTheFile) {
  TempDir dir;
  std::string deep = dir.Path();
  // Each level adds 61 characters until the path reaches 600; a 20-character temporary path, for
  // example, takes ten levels and ends at 630.
  while (deep.size() < 600) {
    deep += "/" + std::string(60, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  }
  // Write takes a path relative to the temporary directory, so the directory's prefix and its
  // slash are removed.
  dir.Write(deep.substr(dir.Path().size() + 1) + "/current.cfg", "[init]\nDevIP=10.0.0.9\n");
  SettingsAt settings(deep);

  // The directory and the file name are joined with a backslash.
  EXPECT_EQ(std::string(SettingsFilePath()), deep + "\\current.cfg");
  EXPECT_EQ(std::string(ReadSetting("DevIP")), "10.0.0.9");
}

TEST(Settings, EveryReadAsksForTheDirectoryAfresh) {
  TempDir first, second;
  first.Write("current.cfg", "[init]\nconnName=First\n");
  second.Write("current.cfg", "[init]\nconnName=Second\n");
  {
    SettingsAt settings(first.Path());
    EXPECT_EQ(std::string(ReadSetting("connName")), "First");
  }
  SettingsAt settings(second.Path());
  EXPECT_EQ(std::string(ReadSetting("connName")), "Second");
}

}  // namespace
}  // namespace corvane::testing
