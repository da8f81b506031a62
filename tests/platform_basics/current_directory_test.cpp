/*
 * Checks GetCurrentDirectoryA's buffer contract. On success it returns the length without the
 * terminator. When the buffer is too small it returns the size needed, terminator included, and
 * leaves the buffer untouched. It returns 0 on failure. InDirectory changes the working directory
 * for one scope and restores it afterwards, so no test leaves the process in a different
 * directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "file_text.h"
#include "temp_dir.h"
#include "win32/windows.h"

namespace {

// Runs a test body in another working directory and comes back after it.
class InDirectory {
 public:
  // The current path is saved before it is changed, so the destructor can return to it even when
  // an ASSERT ends the test early.
  explicit InDirectory(const std::filesystem::path& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(CurrentDirectory, FollowsTheBufferContract) {
  corvane::testing::TempDir scratch;
  InDirectory here(scratch.Path());
  const std::string expected = std::filesystem::current_path().string();
  // For a path of 20 characters, the success result is 20 and the size needed is 21.
  const DWORD length = static_cast<DWORD>(expected.size());

  char buffer[4096];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), length);
  EXPECT_EQ(std::string(buffer), expected);

  // Exactly the length leaves no room for the terminator: size needed, and
  // the buffer is not touched.
  std::string small(length, '#');
  EXPECT_EQ(GetCurrentDirectoryA(length, small.data()), length + 1);
  EXPECT_EQ(small, std::string(length, '#'));
  // A zero size with a null buffer only asks for the size needed.
  EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), length + 1);

  std::string exact(length + 1, '#');
  // A buffer of length + 1 holds the path and its terminator, so the call succeeds and returns the
  // length.
  EXPECT_EQ(GetCurrentDirectoryA(length + 1, exact.data()), length);
  EXPECT_EQ(exact.c_str(), expected);
}

TEST(CurrentDirectory, RootHasItsSlashAndOtherPathsNone) {
  char buffer[16];
  {
    InDirectory here("/");
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 1u);
    EXPECT_STREQ(buffer, "/");
  }
  {
    // The trailing slash given here does not appear in the result: it is "/usr", and the result is
    // 4.
    InDirectory here("/usr/");
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 4u);
    EXPECT_STREQ(buffer, "/usr");
  }
}

TEST(CurrentDirectory, LongerThanAnyFixedBuffer) {
  corvane::testing::TempDir scratch;
  std::filesystem::path deep = scratch.Path();
  // Well past 256 and past the first guess of any buffer.
  for (int i = 0; i < 40; ++i) deep /= std::string(60, static_cast<char>('a' + i % 26));
  std::filesystem::create_directories(deep);
  InDirectory here(deep);

  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  ASSERT_GT(needed, 2400u);
  std::string buffer(needed, '\0');
  // The size needed counts the terminator, so success returns one less.
  EXPECT_EQ(GetCurrentDirectoryA(needed, buffer.data()), needed - 1);
  EXPECT_EQ(buffer.c_str(), std::filesystem::current_path().string());
}

TEST(CurrentDirectory, RemovedDirectoryFailsWithZero) {
  auto scratch = std::make_unique<corvane::testing::TempDir>();
  const std::filesystem::path gone = scratch->File("gone");
  std::filesystem::create_directory(gone);
  const std::filesystem::path saved = std::filesystem::current_path();
  // The directory is removed while it is current, after which the call should fail.
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  std::filesystem::remove(gone);
  char buffer[256];
  const DWORD result = GetCurrentDirectoryA(sizeof buffer, buffer);
  // The saved directory is restored before any expectation is checked, so later tests and the
  // temporary directory's cleanup run from a directory that exists.
  std::filesystem::current_path(saved);
  EXPECT_EQ(result, 0u);
  EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
