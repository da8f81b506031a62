// The window system the programs get when a display can be opened.
#include "framework/fltk_window_system.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dialog_window.h"
#include "face_colour.h"
#include "message_box.h"
#include "session.h"
#include "x_errors.h"
#include "win32/user.h"

namespace corvane::ui {
namespace {

using fltkws::FltkDialog;
using fltkws::Session;

// A predicate for XCheckIfEvent in Flush: it selects exposure, configure, map, visibility and
// reparent events and leaves key and pointer events queued; as an Xlib predicate it must make no X
// requests.
Bool IsDrawingEvent(Display*, XEvent* event, XPointer) {
  switch (event->type) {
    case Expose: case GraphicsExpose: case NoExpose: case ConfigureNotify: case MapNotify:
    case UnmapNotify: case VisibilityNotify: case ReparentNotify:
      return True;
    default:
      return False;
  }
}

// Owns the one Session of the process; TryFltkWindowSystem refuses to make a second one while
// Session::Current() is set.
class FltkWindowSystem : public WindowSystem {
 public:
  explicit FltkWindowSystem(Display* display) : session_(display) {}

  const char* Name() const override { return "fltk"; }

  Size ScreenSize() const override {
    int x, y, w, h;
    Fl::screen_xywh(x, y, w, h, 0);
    return {w, h};
  }

  // Screen sizes come from screen 0, and icons are 32 by 32; every other metric index yields 0.
  int SystemMetric(int index) const override {
    switch (index) {
      case SM_CXSCREEN: return ScreenSize().width;
      case SM_CYSCREEN: return ScreenSize().height;
      case SM_CXICON: case SM_CYICON: return 32;
      default: return 0;
    }
  }

  std::unique_ptr<NativeDialog> CreateDialogWindow(const res::DialogTemplate& dialog,
                                                   const res::ResourceModule& module,
                                                   DialogHost& host) override {
    return std::make_unique<FltkDialog>(session_, dialog, module, host);
  }

  // A dialog from another window system is ignored. While the loop runs, the window is the
  // innermost modal one, so Session::Dispatch drops input for the windows behind it; the loop ends
  // when ended() says so or when the window is hidden.
  void RunModal(NativeDialog& dialog, const std::function<bool()>& ended) override {
    auto* native = dynamic_cast<FltkDialog*>(&dialog);
    if (!native) return;
    Fl_Window& window = native->Window();
    if (!window.shown()) native->Show();
    session_.BeginModal(&window);
    while (!ended() && window.shown()) Fl::wait();
    session_.EndModal(&window);
  }

  void RunMessageBox(NativeDialog* owner, const std::string& text, const std::string& caption,
                     MessageBoxAnswer& answer) override {
    // A null owner, or one that is not an FltkDialog, gives a box with no owner.
    auto* native = dynamic_cast<FltkDialog*>(owner);
    fltkws::RunMessageBox(session_, native ? &native->Window() : nullptr, text, caption, answer);
  }

  void Flush() override {
    // Only what draws: exposures and map changes are handled, input stays
    // queued for the next modal loop, as Windows leaves it in the queue.
    XEvent event;
    while (XCheckIfEvent(session_.display(), &event, &IsDrawingEvent, nullptr)) fl_handle(event);
    // Fl::flush redraws what the handled events damaged, and XFlush sends that drawing to the
    // server before Flush returns.
    Fl::flush();
    XFlush(session_.display());
  }

 private:
  Session session_;
};

// Global FLTK settings, applied before any window of this window system is created.
void SetUpLook() {
  Fl::scheme(nullptr);               // FLTK's plain bevels are the 3-D look of Windows 95
  fltkws::SetFaceColour();           // the 3-D face colour
  Fl::background2(255, 255, 255);    // edit fields
  Fl::foreground(0, 0, 0);
  // Draws the focus box, so that the control with the keyboard can be seen.
  Fl::visible_focus(1);
}

}  // namespace

// Returns null and sets whyNot on failure. A display that FLTK has already opened is reused;
// otherwise DISPLAY must name one that Xlib can open.
std::unique_ptr<WindowSystem> TryFltkWindowSystem(std::string& whyNot) {
  if (Session::Current()) {
    whyNot = "the FLTK window system is already in use in this process";
    return nullptr;
  }
  if (!fl_display) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
      whyNot = "no X display (DISPLAY is not set)";
      return nullptr;
    }
    // FLTK ends the process when it cannot open the display; ask Xlib first.
    Display* display = XOpenDisplay(name);
    if (!display) {
      whyNot = std::string("cannot open X display \"") + name + "\"";
      return nullptr;
    }
    // Hands the connection that is already open to FLTK, so FLTK never tries to open one itself.
    fl_open_display(display);
  }
  // The X error handling is set up before any window exists, and it holds for the display
  // whichever way it was opened.
  fltkws::KeepXErrorsFromEndingTheProgram(fl_display);
  SetUpLook();
  return std::make_unique<FltkWindowSystem>(fl_display);
}

// Without a session no font can be measured, so fixed units of 6 by 13 pixels stand in, for
// example when no display could be opened.
BaseUnits FltkDialogBaseUnits(int pointSize) {
  Session* session = Session::Current();
  return session ? session->Font(pointSize).units : BaseUnits{6, 13};
}

}  // namespace corvane::ui
