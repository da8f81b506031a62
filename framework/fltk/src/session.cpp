#include "session.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace corvane::ui::fltkws {
namespace {

Session* current = nullptr;

bool IsUserInput(int event) {
  switch (event) {
    case FL_PUSH: case FL_RELEASE: case FL_DRAG: case FL_MOVE: case FL_MOUSEWHEEL:
    case FL_ENTER: case FL_LEAVE: case FL_KEYDOWN: case FL_KEYUP: case FL_SHORTCUT:
    case FL_CLOSE: case FL_PASTE: case FL_DND_ENTER: case FL_DND_DRAG:
    case FL_DND_LEAVE: case FL_DND_RELEASE:
      return true;
    default:
      return false;
  }
}

// How long a window manager gets to take its frame away after our window is
// destroyed; one that keeps frames of dead windows must not hang us.
constexpr std::chrono::milliseconds kFrameRemovalLimit{1000};

// The window manager's frame around `window`, or 0 when it sits on the root.
::Window FrameOf(Display* display, ::Window window) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ::Window frame = 0;
  while (XQueryTree(display, window, &root, &parent, &children, &count)) {
    if (children) XFree(children);
    children = nullptr;
    if (parent == root || parent == 0) break;
    frame = window = parent;
  }
  return frame;
}

bool Viewable(Display* display, ::Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Waits for the structure event selected on the frame before our window
// went, not on a clock: the window manager unmaps or destroys its frame once
// it has seen our window go.
void AwaitFrameGone(Display* display, ::Window frame) {
  const auto deadline = std::chrono::steady_clock::now() + kFrameRemovalLimit;
  XEvent event;
  while (!XCheckTypedWindowEvent(display, frame, UnmapNotify, &event) &&
         !XCheckTypedWindowEvent(display, frame, DestroyNotify, &event)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, static_cast<int>(left.count())) > 0)
      XEventsQueued(display, QueuedAfterReading);
  }
}

const Fl_Window* TopLevel(const Fl_Window* window) {
  while (window && window->window()) window = window->window();
  return window;
}

// Whether a queued event is a key for another window than *focused. The
// server names the window a key went to when the key was pressed, so this
// tells type-ahead from keys typed once the window had the keyboard; the sync
// that reads them can return after either. Our windows have no X subwindows,
// so a key typed at one names the window itself. (A predicate of
// XCheckIfEvent may make no X requests.)
Bool IsKeyForAnotherWindow(Display*, XEvent* event, XPointer focused) {
  return (event->type == KeyPress || event->type == KeyRelease) &&
         event->xkey.window != *reinterpret_cast<::Window*>(focused);
}

}  // namespace

Session::Session(Display* display) : display_(display), roles_(display) {
  current = this;
  Fl::event_dispatch(&Session::Dispatch);
}

Session::~Session() {
  Fl::event_dispatch(nullptr);
  if (current == this) current = nullptr;
}

Session* Session::Current() { return current; }

const DialogFont& Session::Font(int pointSize) {
  auto found = fonts_.find(pointSize);
  if (found == fonts_.end()) found = fonts_.emplace(pointSize, MeasureDialogFont(pointSize)).first;
  return found->second;
}

void Session::BeginModal(Fl_Window* window) { modal_.push_back(window); }

void Session::EndModal(Fl_Window* window) {
  auto found = std::find(modal_.rbegin(), modal_.rend(), window);
  if (found != modal_.rend()) modal_.erase(std::next(found).base());
}

bool Session::AcceptsInput(const Fl_Window* window) const {
  if (modal_.empty()) return true;
  const Fl_Window* top = TopLevel(window);
  if (top == modal_.back()) return true;
  // A window that appeared after the innermost modal one opened on top of it
  // (its message box, say) and takes input too.
  auto modalAt = std::find(shown_.begin(), shown_.end(), modal_.back());
  auto windowAt = std::find(shown_.begin(), shown_.end(), top);
  return modalAt != shown_.end() && windowAt != shown_.end() && windowAt > modalAt;
}

void Session::Shown(Fl_Window* window) {
  Gone(window);
  shown_.push_back(window);
}

void Session::Gone(Fl_Window* window) {
  const bool wasThere = std::find(shown_.begin(), shown_.end(), window) != shown_.end();
  shown_.erase(std::remove(shown_.begin(), shown_.end(), window), shown_.end());
  EndModal(window);
  if (!wasThere) return;
  Fl_Window* next = !modal_.empty() ? modal_.back() : Newest();
  if (next && next->shown()) roles_.Focus(fl_xid(next));
}

void Session::Withdraw(Fl_Window* window) {
  Gone(window);
  if (!window->shown()) return;
  // Watched before our window goes, so the frame's unmapping cannot be missed;
  // an unmapped frame (an iconic window) is gone already.
  ::Window frame = FrameOf(display_, fl_xid(window));
  if (frame && Viewable(display_, frame)) XSelectInput(display_, frame, StructureNotifyMask);
  else frame = 0;
  window->hide();
  XSync(display_, False);  // the server has processed the destroy
  if (frame) AwaitFrameGone(display_, frame);
}

void Session::BringModalForward() const {
  Fl_Window* modal = modal_.empty() ? nullptr : modal_.back();
  if (modal && modal->shown()) roles_.Activate(fl_xid(modal));
}

void Session::DiscardTypeAhead(::Window focused) {
  XSync(display_, False);
  XEvent event;
  while (XCheckIfEvent(display_, &event, &IsKeyForAnotherWindow, reinterpret_cast<XPointer>(&focused))) {
  }
}

int Session::Dispatch(int event, Fl_Window* window) {
  Session* session = current;
  if (session && window && IsUserInput(event) && !session->AcceptsInput(window)) {
    // Windows' rule: a click on a window that a modal one blocks brings the
    // modal one to the front, so it can never be lost behind its owner.
    if (event == FL_PUSH) session->BringModalForward();
    return 0;
  }
  if (session && (event == FL_KEYDOWN || event == FL_SHORTCUT || event == FL_KEYUP)) {
    const Fl_Window* previous = session->keyWindow_;
    session->keyWindow_ = TopLevel(window);
    const int handled = Fl::handle_(event, window);
    if (Session::Current() == session) session->keyWindow_ = previous;
    return handled;
  }
  return Fl::handle_(event, window);
}

}  // namespace corvane::ui::fltkws
