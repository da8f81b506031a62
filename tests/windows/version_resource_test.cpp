// Each .exe carries its resource module's version record as the VERSIONINFO
// the system's version API reads (Explorer's Details tab shows the same).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/resources.h"
#include "precheck/resources.h"
#include "win32/types.h"

namespace {

// A path of the build folder as Wine names it: the Unix root is drive Z:.
std::string WinePath(std::string unixPath) {
  for (char& c : unixPath) {
    if (c == '/') c = '\\';
  }
  return "Z:" + unixPath;
}

void ExpectVersionOf(const std::string& exe, const corvane::res::VersionRecord& record) {
  SCOPED_TRACE(exe);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(record.fileVersion[0] << 16 | record.fileVersion[1]));
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(record.fileVersion[2] << 16 | record.fileVersion[3]));
  char block[64];
  for (const auto& [name, value] : record.strings) {
    std::snprintf(block, sizeof block, "\\StringFileInfo\\%04X%04X\\", record.language, record.codePage);
    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), (block + name).c_str(), reinterpret_cast<void**>(&text), &length))
        << name;
    EXPECT_EQ(std::string(text), value) << name;
  }
}

TEST(VersionResourceTest, EachProgramCarriesItsVersionRecord) {
  ExpectVersionOf(WinePath(DIALGATE_EXE), LauncherResources().version);
  ExpectVersionOf(WinePath(READYSCAN_EXE), PrecheckResources().version);
}

}  // namespace
