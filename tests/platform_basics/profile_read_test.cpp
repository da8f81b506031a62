/*
 * Checks GetPrivateProfileStringA against a table of file texts: each row is written byte for byte
 * to a fresh file and read back with "DEFAULT" as the default, and both the text and the returned
 * length are compared. Further tests cover a missing file, a null default, a value longer than the
 * buffer, backslash paths, and listing names when the section or key is null. Lengths count the
 * characters placed in the buffer without the final NUL, so a value of 16 characters returns 16.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_text.h"
#include "temp_dir.h"
#include "win32/windows.h"

namespace {

using corvane::basics_test::ReadFile;
using corvane::testing::TempDir;
using corvane::basics_test::WriteFile;

// One table row; the name becomes the test's name through the generator passed to
// INSTANTIATE_TEST_SUITE_P, so it must be unique and made only of letters, digits and underscores.
struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: the default comes back
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

// The default ends up in the buffer only when no row matches, so a row that expects nullptr also
// checks that a near miss is not taken for a match.
TEST_P(ProfileRead, FindsTheValueAsWindowsDoes) {
  TempDir scratch;
  const std::string path = scratch.File("settings.cfg");
  WriteFile(path, GetParam().file);
  char buffer[256];
  const DWORD length =
      GetPrivateProfileStringA(GetParam().section, GetParam().key, "DEFAULT", buffer, sizeof buffer,
                               path.c_str());
  // A nullptr expectation stands for the default, so such rows compare against "DEFAULT" and a
  // length of 7.
  const std::string expected = GetParam().expected ? GetParam().expected : "DEFAULT";
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(length, expected.size());
}

// The rows pin down the parsing rules: names ignore case but values keep theirs, blanks around
// names and values are dropped, one matching pair of outer quotes is removed and anything else is
// kept, ';' starts a comment only at the start of a line, '#' is ordinary text, lines before the
// first header and lines without '=' are skipped, and the first matching section and key win.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileRead,
    ::testing::Values(
        ReadCase{"Plain", "[init]\nDevURL=http://10.0.0.2/\n", "init", "DevURL", "http://10.0.0.2/"},
        ReadCase{"Crlf", "[init]\r\nDevIP=10.0.0.2\r\n", "init", "DevIP", "10.0.0.2"},
        ReadCase{"NoFinalNewline", "[init]\r\nDevIP=10.0.0.2", "init", "DevIP", "10.0.0.2"},
        ReadCase{"NamesIgnoreCase", "[Init]\nCONNNAME=Device\n", "INIT", "connname", "Device"},
        ReadCase{"ValueKeepsItsCase", "[init]\nconnName=My Device\n", "init", "connName",
                 "My Device"},
        ReadCase{"BlanksStripped", "[init]\n \t connName \t= \v My Device \t\n", "init", "connName",
                 "My Device"},
        ReadCase{"SectionNameBlanks", "[ init ]\nk=v\n", "init", "k", "v"},
        ReadCase{"DoubleQuotes", "[s]\nk=\" spaced \"\n", "s", "k", " spaced "},
        ReadCase{"SingleQuotes", "[s]\nk='x'\n", "s", "k", "x"},
        ReadCase{"MismatchedQuotes", "[s]\nk=\"x'\n", "s", "k", "\"x'"},
        ReadCase{"OneQuoteOnly", "[s]\nk=\"\n", "s", "k", "\""},
        ReadCase{"OnlyOuterPair", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
        ReadCase{"NoEndOfLineComment", "[s]\nk=v ;x\n", "s", "k", "v ;x"},
        ReadCase{"HashIsText", "[s]\n#k=v\n", "s", "#k", "v"},
        ReadCase{"CommentLine", "[s]\n;k=v\n", "s", "k", nullptr},
        ReadCase{"IndentedComment", "[s]\n  ;k=v\nk=w\n", "s", "k", "w"},
        ReadCase{"BeforeFirstSection", "k=v\n[s]\n", "s", "k", nullptr},
        ReadCase{"TextAfterBracket", "[s] trailing words\nk=v\n", "s", "k", "v"},
        ReadCase{"FirstKeyWins", "[s]\nk=first\nk=second\n", "s", "k", "first"},
        ReadCase{"FirstSectionWins", "[s]\na=1\n[S]\nk=v\n", "s", "k", nullptr},
        ReadCase{"EqualsInValue", "[s]\nurl=http://h/?a=b\n", "s", "url", "http://h/?a=b"},
        ReadCase{"EmptyValue", "[s]\nk=\n", "s", "k", ""},
        ReadCase{"OtherSection", "[a]\nk=v\n[b]\nx=y\n", "b", "k", nullptr},
        ReadCase{"MissingSection", "[a]\nk=v\n", "b", "k", nullptr},
        ReadCase{"MissingKey", "[a]\nk=v\n", "a", "j", nullptr},
        ReadCase{"LineWithoutEquals", "[a]\nk\nk=v\n", "a", "k", "v"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no file the default is used; a null default gives an empty string and 0, and trailing
// blanks of the default are dropped, so "fallback  " comes back as 8 characters.
TEST(ProfileRead, MissingFileNullDefaultAndLongValues) {
  TempDir scratch;
  // Filled beforehand so the empty-string check proves the call wrote a NUL instead of leaving the
  // buffer alone.
  char buffer[256] = "untouched";
  const std::string missing = scratch.File("absent.cfg");
  EXPECT_EQ(GetPrivateProfileStringA("init", "DevURL", nullptr, buffer, sizeof buffer,
                                     missing.c_str()),
            0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(GetPrivateProfileStringA("init", "DevURL", "fallback  ", buffer, sizeof buffer,
                                     missing.c_str()),
            8u);
  EXPECT_STREQ(buffer, "fallback");

  // A 300-character value comes back as its first 255 through 256 bytes.
  const std::string path = scratch.File("current.cfg");
  const std::string value(300, 'u');
  WriteFile(path, "[init]\r\nDevURL=" + value + "\r\n");
  // Cleared first so the ERROR_MORE_DATA check can only pass if the read itself set it.
  SetLastError(0);
  EXPECT_EQ(GetPrivateProfileStringA("init", "DevURL", nullptr, buffer, sizeof buffer, path.c_str()),
            255u);
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(std::string(buffer), value.substr(0, 255));
}

TEST(ProfileRead, BackslashesSeparateDirectories) {
  TempDir scratch;
  WriteFile(scratch.File("current.cfg"), "[init]\nDevIP=10.1.2.3\n");
  // The directory and the file name are joined with a backslash, which the read must treat as a
  // directory separator to find the file.
  const std::string windowsPath = scratch.Path() + "\\current.cfg";
  char buffer[256];
  GetPrivateProfileStringA("init", "DevIP", nullptr, buffer, sizeof buffer, windowsPath.c_str());
  EXPECT_STREQ(buffer, "10.1.2.3");
}

// A backslash in the name of the current directory is part of that name; only
// the separators added behind it are converted.
TEST(ProfileRead, BackslashInTheCurrentDirectoryNameIsKept) {
  TempDir scratch;
  std::filesystem::create_directories(std::filesystem::path(scratch.Path()) / "a" / "b");
  // Both a nested a/b and a single folder named "a\b" exist, so a path that wrongly converted the
  // backslash inside the current directory's name would reach a/b, which the last check catches.
  const std::filesystem::path folder = std::filesystem::path(scratch.Path()) / "a\\b";
  std::filesystem::create_directory(folder);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  char here[256];
  GetCurrentDirectoryA(sizeof here, here);
  const std::string windowsPath = std::string(here) + "\\current.cfg";
  const BOOL written = WritePrivateProfileStringA("init", "DevIP", "10.1.2.3", windowsPath.c_str());
  char buffer[256];
  GetPrivateProfileStringA("init", "DevIP", nullptr, buffer, sizeof buffer, windowsPath.c_str());
  // Put back before any check, so the process does not keep working inside a folder that is
  // deleted when scratch goes out of scope.
  std::filesystem::current_path(before);
  EXPECT_TRUE(written);
  EXPECT_STREQ(buffer, "10.1.2.3");
  EXPECT_EQ(ReadFile((folder / "current.cfg").string()), "[init]\r\nDevIP=10.1.2.3\r\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(scratch.Path()) / "a" / "b" / "current.cfg"));
}

// With both names null the section names are listed; with only the key null, the key names of the
// first matching section are. Names that differ only in case appear once, in their first spelling,
// and comment lines are skipped. Each name ends in a NUL and the list ends in one more, which the
// returned length leaves out, hence length + 1.
TEST(ProfileRead, NullNamesListSectionsAndKeys) {
  TempDir scratch;
  const std::string path = scratch.File("list.cfg");
  WriteFile(path, "[init]\nDevURL=u\n;c=x\nDevIP=i\ndevurl=dup\n[Other]\nk=v\n[INIT]\nz=1\n");
  char buffer[64];
  DWORD length = GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, sizeof buffer,
                                          path.c_str());
  // Twelve bytes, returned as 11: "init" and "Other" with their NULs, then the closing NUL;
  // "[INIT]" is not listed again.
  EXPECT_EQ(std::string(buffer, length + 1), std::string("init\0Other\0\0", 12));
  length = GetPrivateProfileStringA("init", nullptr, nullptr, buffer, sizeof buffer, path.c_str());
  EXPECT_EQ(std::string(buffer, length + 1), std::string("DevURL\0DevIP\0\0", 14));
  // Cut lists still end in two NULs.
  length = GetPrivateProfileStringA("init", nullptr, nullptr, buffer, 10, path.c_str());
  // Eight is the size minus 2: "DevURL" with its NUL takes 7 bytes, the next name is cut to "D"
  // and its NUL, and the closing NUL fills byte 10.
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(std::string(buffer, 10), std::string("DevURL\0D\0\0", 10));
}

}  // namespace
