// Our windows among others under a real window manager: modal windows belong
// to their owner and cannot be lost behind it, dialogs offer only what their
// template has, a desktop can tell whose windows they are, and a destroyed
// window is off the screen, frame and all, when DestroyWindow returns.
#include <X11/keysym.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "framework/afxwin.h"
#include "gui_session.h"
#include "launcher/resource_ids.h"
#include "launcher/resources.h"

namespace corvane::guitest {
namespace {

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class WindowManagerTest : public LauncherDialogTest {
 protected:

  static std::string Caption(unsigned id) {
    return LauncherResources().FindDialog(static_cast<int>(id))->caption;
  }

  // What every dialog frame of ours tells the window manager and gets from it.
  void ExpectDialogManners(Window window) {
    EXPECT_EQ(User().WindowType(window), "_NET_WM_WINDOW_TYPE_DIALOG");
    // Fixed size and no maximise box. (Openbox keeps a minimise action in its
    // window menu for every window it frames; the box's button follows the
    // decorations we ask for.)
    const auto actions = User().AllowedActions(window);
    ASSERT_FALSE(actions.empty()) << "the window manager published no allowed actions";
    EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_MOVE"));
    for (const char* absent : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                               "_NET_WM_ACTION_RESIZE"})
      EXPECT_FALSE(Has(actions, absent)) << absent;
    EXPECT_EQ(User().Class(window), std::make_pair(std::string(program_invocation_short_name),
                                                   std::string("Corvane")));
    EXPECT_EQ(User().Pid(window), static_cast<long>(getpid()));
  }

  // A point of `under` that `over`'s frame does not cover, if there is one.
  std::optional<std::pair<int, int>> UncoveredPoint(Window under, Window over) {
    const WindowBox u = User().Box(under);
    const WindowBox o = User().Box(User().TopLevelOf(over));
    for (int y = u.y + u.height - 2; y > u.y; --y)
      for (int x = u.x + 2; x < u.x + u.width - 2; x += 8)
        if (x < o.x || x >= o.x + o.width || y < o.y || y >= o.y + o.height) return std::make_pair(x, y);
    return std::nullopt;
  }
};

TEST_F(WindowManagerTest, AModalDialogBelongsToItsOwnerAndAClickOnTheOwnerBringsItBack) {
  const std::string mainCaption = Caption(IDD_LAUNCHER_DIALOG), urlCaption = Caption(IDD_DEVICE_URL);
  INT_PTR urlResult = 0;
  bool clicked = false;
  WhenReady([&] { return User().FocusedWindow(mainCaption).has_value(); }, [&] {
    const Window mainWindow = *User().FindWindow(mainCaption);
    EXPECT_EQ(User().WindowType(mainWindow), "_NET_WM_WINDOW_TYPE_NORMAL");
    WhenReady([&] { return User().FocusedWindow(urlCaption).has_value(); }, [&] {
      const Window urlWindow = *User().FindWindow(urlCaption);
      EXPECT_EQ(User().TransientFor(urlWindow), mainWindow);
      ExpectDialogManners(urlWindow);
      // The owner sinks beneath its modal dialog's frame; a click on it must
      // not leave the dialog lost behind it.
      const auto point = UncoveredPoint(mainWindow, urlWindow);
      ASSERT_TRUE(point) << "the Device URL dialog covers the whole main window";
      User().Click(point->first, point->second);
      clicked = true;
      WhenReady([&, urlWindow] {
        return User().FocusedWindow(urlCaption) &&
               User().StackingIndex(urlWindow) > User().StackingIndex(mainWindow);
      }, [&] { User().Key(XK_Escape); });
    });
    CDialog urlDialog(IDD_DEVICE_URL);
    urlResult = urlDialog.DoModal();
    // The main window takes input again.
    WhenReady([&] { return User().FocusedWindow(mainCaption).has_value(); },
              [&] { User().Key(XK_Escape); });
  });
  CDialog mainDialog(IDD_LAUNCHER_DIALOG);
  EXPECT_EQ(mainDialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(urlResult, IDCANCEL) << "the click on the owner reached it";
}

TEST_F(WindowManagerTest, AMessageBoxBelongsToTheWindowThatShowsIt) {
  const std::string urlCaption = Caption(IDD_DEVICE_URL);
  CDialog urlDialog(IDD_DEVICE_URL);
  int boxResult = 0;
  WhenReady([&] { return User().FocusedWindow(urlCaption).has_value(); }, [&] {
    const Window urlWindow = *User().FindWindow(urlCaption);
    WhenReady([&] { return User().FocusedWindow("Corvane").has_value(); }, [&] {
      const Window box = *User().FindWindow("Corvane");
      EXPECT_EQ(User().TransientFor(box), urlWindow);
      ExpectDialogManners(box);
      User().Key(XK_Return);
    });
    boxResult = urlDialog.MessageBox("Invalid URL.", "Corvane", MB_OK);
    WhenReady([&] { return User().FocusedWindow(urlCaption).has_value(); },
              [&] { User().Key(XK_Escape); });
  });
  EXPECT_EQ(urlDialog.DoModal(), IDCANCEL);
  EXPECT_EQ(boxResult, IDOK);
}

TEST_F(WindowManagerTest, DestroyWindowReturnsWithTheFrameGoneFromTheScreen) {
  for (int round = 0; round < 5; ++round) {
    CDialog waiting(IDD_WAITING);
    ASSERT_TRUE(waiting.Create(IDD_WAITING));
    const auto window = User().FindWindow("Corvane");
    ASSERT_TRUE(window) << "the waiting window is not on the screen after Create";
    const Window frame = User().TopLevelOf(*window);
    EXPECT_NE(frame, *window) << "the window manager did not frame the window";
    waiting.DestroyWindow();
    const auto shown = User().ViewableWindows();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), frame), shown.end()) << "round " << round;
  }
}

}  // namespace
}  // namespace corvane::guitest
