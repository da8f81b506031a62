// Our programs on a display whose window manager is gone: a root window that
// still names the dead manager's check window. Requests about windows that no
// longer exist fail; the programs must go on and keep answering their user.
#include "gone_window_manager.h"

namespace corvane::guitest {
namespace {

TEST_F(GoneWindowManagerTest, DialgateShowsItsWindowWhenTheRootNamesADeadManagersCheckWindow) {
  NameCheckWindow(GoneWindow());
  ExpectDialgateAnswers("on a root window that names a destroyed check window");
  ForgetCheckWindow();
}

}  // namespace
}  // namespace corvane::guitest
