// A window manager that dies while our windows are up: the frames and the
// check window it made vanish under the program, which must go on.
#include "gone_window_manager.h"

namespace corvane::guitest {
namespace {

TEST_F(GoneWindowManagerTest, DialgateGoesOnWhenTheWindowManagerDiesUnderIt) {
  const std::string caption = LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG)->caption;
  {
    ProgramRun dialgate(DIALGATE_PROGRAM, home_.File("work"), Environment());
    ASSERT_TRUE(PumpUntil([&] { return User().FocusedWindow(caption).has_value(); }, 10s))
        << "dialgate's main window did not appear under the window manager";
    Gui().windowManager.Stop();
    ASSERT_TRUE(PumpUntil([&] { return User().TopLevelOf(*User().FindWindow(caption)) ==
                                       *User().FindWindow(caption); }, 10s))
        << "the window manager's frame outlived it";
    // The dead manager leaves the keyboard nowhere; give it to the pointer,
    // as a server without a manager has it. With the pointer on the window
    // its keys are its own again, and Escape ends it.
    XSetInputFocus(User().display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(User().display(), False);
    const WindowBox box = User().Box(*User().FindWindow(caption));
    User().MovePointer(box.x + box.width / 2, box.y + 2);
    User().Key(XK_Escape);
    EXPECT_EQ(dialgate.WaitForExit(10s), 0) << "dialgate did not end on Escape after its manager died";
  }
  // A program started after the manager died reads what it left on the root.
  ExpectDialgateAnswers("after the window manager died");
  std::string why;
  ASSERT_TRUE(Gui().windowManager.Start(Gui().server.DisplayName(), why)) << why;
}

}  // namespace
}  // namespace corvane::guitest
