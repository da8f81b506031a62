// A dialgate run on a display whose window manager is gone or going, for
// the tests of what X errors do to our programs.
#pragma once
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gui_session.h"
#include "launcher/resource_ids.h"
#include "launcher/resources.h"
#include "program_run.h"
#include "temp_dir.h"

namespace corvane::guitest {

using namespace std::chrono_literals;

inline constexpr const char* kBrowserHive =
    "REGEDIT4\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\.html]\r\n@=\"htmlfile\"\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"/bin/true \\\"%1\\\"\"\r\n";

class GoneWindowManagerTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    home_.Write("config/corvane/registry.reg", kBrowserHive);
    home_.Write("work/current.cfg", "[init]\r\nDevURL=http://10.0.0.9/\r\n");
    home_.Write("data/corvane/current.cfg", "[init]\r\nDevURL=http://10.0.0.9/\r\n");
  }

  std::map<std::string, std::string> Environment() const {
    return {{"DISPLAY", Gui().server.DisplayName()}, {"HOME", home_.Path()},
            {"XDG_CONFIG_HOME", home_.File("config")}, {"XDG_DATA_HOME", home_.File("data")}};
  }

  // The root window names `window` as the window manager's check window.
  void NameCheckWindow(Window window) {
    Display* display = User().display();
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&window), 1);
    XSync(display, False);
  }
  void ForgetCheckWindow() {
    Display* display = User().display();
    XDeleteProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    XSync(display, False);
  }

  // A window id that no client holds: made and destroyed again.
  Window GoneWindow() {
    Display* display = User().display();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, window);
    XSync(display, False);
    return window;
  }

  // Starts dialgate and waits for its main window; Escape must then end it.
  void ExpectDialgateAnswers(const std::string& why) {
    const std::string caption = LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG)->caption;
    ProgramRun dialgate(DIALGATE_PROGRAM, home_.File("work"), Environment());
    ASSERT_TRUE(PumpUntil([&] { return User().FindWindow(caption).has_value() || !dialgate.Running(); }, 10s));
    ASSERT_TRUE(dialgate.Running()) << "dialgate ended " << why;
    const WindowBox box = User().Box(*User().FindWindow(caption));
    User().MovePointer(box.x + box.width / 2, box.y + 2);
    ASSERT_TRUE(PumpUntil([&] { return User().FocusedWindow(caption).has_value(); }, 10s));
    User().Key(XK_Escape);
    EXPECT_EQ(dialgate.WaitForExit(10s), 0) << why;
  }

  corvane::testing::TempDir home_;
};

}  // namespace corvane::guitest
