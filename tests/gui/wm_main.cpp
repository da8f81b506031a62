// The GUI tests that need a window manager: the same private Xvfb, with
// openbox managing it.
#include <gtest/gtest.h>

#include "gui_session.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new corvane::guitest::GuiEnvironment(/*withWindowManager=*/true));
  return RUN_ALL_TESTS();
}
