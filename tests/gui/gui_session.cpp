/*
 * Builds the one GUI session a test program shares and the helpers its tests drive windows with.
 * GuiEnvironment::SetUp brings up Xvfb, an optional window manager, the FLTK window system and an
 * XUser in that order, stopping at the first failure with its reason in whyNot; GuiTest::SetUp
 * then skips or fails each test while the window system or user is missing. PumpUntil runs FLTK's
 * loop in 10 ms turns, and WhenReady queues steps that an FLTK timeout polls from whatever loop is
 * dispatching; GuiTest::TearDown removes any step still queued.
 */
#include "gui_session.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "ci_policy.h"
#include "framework/fltk_window_system.h"
#include "launcher/resources.h"

namespace corvane::guitest {

// A function-local static: built on first call and kept until the process ends, so the environment
// and every test reach the same session.
GuiSession& Gui() {
  static GuiSession session;
  return session;
}

void GuiEnvironment::SetUp() {
  GuiSession& gui = Gui();
  // Each stage returns early on failure, leaving the later members empty, which is what
  // GuiTest::SetUp tests for.
  if (!gui.server.Start(gui.whyNot)) return;
  setenv("DISPLAY", gui.server.DisplayName().c_str(), 1);
  if (withWindowManager_ && !gui.windowManager.Start(gui.server.DisplayName(), gui.whyNot)) return;
  gui.windows = ui::TryFltkWindowSystem(gui.whyNot);
  if (!gui.windows) return;
  gui.windowsInForce.emplace(*gui.windows);
  gui.user = std::make_unique<XUser>(gui.server.DisplayName());
}

void GuiEnvironment::TearDown() {
  GuiSession& gui = Gui();
  // The reverse of SetUp: the scoped window system goes before the window system it was made from,
  // and the server stops last.
  gui.windowsInForce.reset();
  gui.user.reset();
  gui.windows.reset();
  gui.windowManager.Stop();
  gui.server.Stop();
}

void GuiTest::SetUp() {
  const std::string& why = Gui().whyNot;
  if (Gui().windows && Gui().user) return;
  if (corvane::testing::SkippingForbidden()) FAIL() << "no X server for the GUI tests: " << why;
  GTEST_SKIP() << "no X server for the GUI tests: " << why;
}

LauncherDialogTest::LauncherDialogTest() : resources_(LauncherResources()) {}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // `done` is asked before the clock, so a condition that already holds returns true even with a
  // zero limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Fl::wait(0.01);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds time) {
  // The condition never holds, so this always dispatches for the whole time.
  PumpUntil([] { return false; }, time);
}

namespace {
struct PendingStep {
  std::function<bool()> ready;
  std::function<void()> step;
  std::chrono::steady_clock::time_point deadline;
};

// Steps not yet run; a test that ends leaves none behind for the next one.
std::vector<PendingStep*>& Pending() {
  static std::vector<PendingStep*> pending;
  return pending;
}

void Forget(PendingStep* step) {
  auto& pending = Pending();
  pending.erase(std::remove(pending.begin(), pending.end(), step), pending.end());
  delete step;
}

// A window that never became ready must not leave the loop that waits for
// it running for ever: the test fails, and every window of ours goes, which
// ends any modal loop or message box.
void GiveUp() {
  ADD_FAILURE() << "the window the test waited for was not ready in time";
  while (Fl_Window* window = Fl::first_window()) window->hide();
}

// Runs the step once `ready` holds, gives up after the deadline, and otherwise polls again in 10
// ms; only the first two end the step's life.
void Poll(void* data) {
  auto* pending = static_cast<PendingStep*>(data);
  if (pending->ready()) {
    pending->step();
  } else if (std::chrono::steady_clock::now() > pending->deadline) {
    GiveUp();
  } else {
    Fl::repeat_timeout(0.01, &Poll, data);
    return;
  }
  Forget(pending);
}
}  // namespace

void GuiTest::TearDown() {
  // Taken before the loop below empties the list.
  const bool leftOver = !Pending().empty();
  while (!Pending().empty()) {
    // The timeout goes first so that Poll is never called with a step that has been deleted.
    Fl::remove_timeout(&Poll, Pending().back());
    Forget(Pending().back());
  }
  if (leftOver) ADD_FAILURE() << "the test ended with a step still waiting for its window";
}

void WhenReady(std::function<bool()> ready, std::function<void()> step) {
  // The deadline is five seconds from now; the first poll comes 10 ms later.
  auto* pending = new PendingStep{std::move(ready), std::move(step),
                                  std::chrono::steady_clock::now() + std::chrono::seconds(5)};
  Pending().push_back(pending);
  Fl::add_timeout(0.01, &Poll, pending);
}

std::unique_ptr<OpenDialog> Open(const res::DialogTemplate& dialog, const res::ResourceModule& module) {
  auto open = std::make_unique<OpenDialog>();
  ui::WindowSystem& windows = *Gui().windows;
  open->native = windows.CreateDialogWindow(dialog, module, open->host);
  open->host.Attach(open->native.get());
  const ui::Size screen = windows.ScreenSize();
  const ui::Size frame = open->native->FrameSize();
  // Centred from the frame size: a 1024-wide screen and a 300-wide frame give x = 362.
  open->native->MoveTo((screen.width - frame.width) / 2, (screen.height - frame.height) / 2);
  open->native->Show();
  // `xid` stays 0 when no window with the caption is found.
  if (auto xid = Gui().user->FindWindow(dialog.caption)) open->xid = *xid;
  return open;
}

}  // namespace corvane::guitest
