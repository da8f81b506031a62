/*
 * Pins down the CString behaviour the framework relies on: loading from the test module's string
 * table, byte offsets from Find, the GetBuffer and ReleaseBuffer pair, and copies that do not
 * share text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "test_module.h"

namespace corvane::testing {
namespace {

TEST(CString, LoadStringReadsTheProgramsStringTable) {
  const res::ScopedModule resources(TestModule());
  CString text;
  EXPECT_TRUE(text.LoadString(2));
  EXPECT_EQ(text, "Two\nlines");
  // A failed load leaves the string empty instead of keeping "Two\nlines".
  EXPECT_FALSE(text.LoadString(77));
  EXPECT_EQ(text, "");
}

TEST(CString, FindGivesTheFirstByteOffsetOrMinusOne) {
  CString text("ab%1cd%1");
  // In "ab%1cd%1" only the first "%1", at offset 2, counts, and 'd' sits at offset 5.
  EXPECT_EQ(text.Find("%1"), 2);
  EXPECT_EQ(text.Find("zz"), -1);
  EXPECT_EQ(text.Find('d'), 5);
}

TEST(CString, GetBufferGivesRoomAndReleaseBufferTakesTheNewLength) {
  CString text("abc");
  char* buffer = text.GetBuffer(10);
  std::strcpy(buffer, "0123456789");
  text.ReleaseBuffer();
  EXPECT_EQ(text.GetLength(), 10);
  // GetBuffer(0) still hands out the existing text, so writing a terminator at index 4 cuts it to
  // "0123".
  buffer = text.GetBuffer(0);
  buffer[4] = '\0';
  EXPECT_EQ(text.GetLength(), 4);  // a terminator ends the text even before ReleaseBuffer
  text += "x";
  EXPECT_EQ(text, "0123x");
}

TEST(CString, CopiesAreIndependent) {
  CString original("one");
  CString copy = original;
  copy += "two";
  CString assigned;
  assigned = original;
  assigned = "three";
  EXPECT_EQ(original, "one");
  EXPECT_EQ(copy, "onetwo");
  EXPECT_EQ(CString(nullptr), "");
}

}  // namespace
}  // namespace corvane::testing
