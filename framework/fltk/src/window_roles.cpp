/*
 * WindowRoles interns its atoms once and writes the properties a window manager reads: Motif
 * hints, window type, transient owner, fixed size, class, process and host. It also activates and
 * focuses windows. ServerGrab holds the server grabbed for the lifetime of a scope.
 */
#include "window_roles.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <unistd.h>

#include <string>

namespace corvane::ui::fltkws {
namespace {

// The layout of _MOTIF_WM_HINTS: five longs.
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};
// The flags say which of the following fields the window manager must read; the other constants
// are bits within those fields.
constexpr unsigned long kHintFunctions = 1UL << 0;
constexpr unsigned long kHintDecorations = 1UL << 1;
constexpr unsigned long kFunctionMove = 1UL << 2;
constexpr unsigned long kFunctionClose = 1UL << 5;
constexpr unsigned long kDecorBorder = 1UL << 1;
constexpr unsigned long kDecorTitle = 1UL << 3;
constexpr unsigned long kDecorMenu = 1UL << 4;

// The class every window of ours shares; the instance is the program.
constexpr char kWindowClass[] = "Corvane";

// The instance name is the program's short invocation name, and the class is the same for every
// program.
void SetClass(Display* display, Window window) {
  XClassHint hint;
  hint.res_name = program_invocation_short_name;
  hint.res_class = const_cast<char*>(kWindowClass);
  XSetClassHint(display, window, &hint);
}

// Setting min equal to max fixes the size. A non-positive size leaves the hints unchanged, and the
// existing hints are read first so that FLTK's position hints survive.
void SetFixedSize(Display* display, Window window, int width, int height) {
  if (width <= 0 || height <= 0) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  XGetWMNormalHints(display, window, hints, &supplied);  // keeps FLTK's position hints
  hints->flags |= PMinSize | PMaxSize;
  hints->min_width = hints->max_width = width;
  hints->min_height = hints->max_height = height;
  XSetWMNormalHints(display, window, hints);
  XFree(hints);
}

void SetOwnerProcess(Display* display, Window window, Atom pidAtom) {
  char host[256] = {};
  // One byte is kept back so the buffer stays terminated even when gethostname truncates a long
  // name.
  if (gethostname(host, sizeof host - 1) == 0) {
    char* list[] = {host};
    XTextProperty machine;
    if (XStringListToTextProperty(list, 1, &machine)) {
      XSetWMClientMachine(display, window, &machine);
      XFree(machine.value);
    }
  }
  // Xlib takes format-32 property data as an array of long, so the pid is stored as a long.
  const long pid = getpid();
  XChangeProperty(display, window, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}

}  // namespace

WindowRoles::WindowRoles(Display* display) : display_(display) {
  char* names[] = {const_cast<char*>("_MOTIF_WM_HINTS"), const_cast<char*>("_NET_WM_WINDOW_TYPE"),
                   const_cast<char*>("_NET_WM_WINDOW_TYPE_NORMAL"),
                   const_cast<char*>("_NET_WM_WINDOW_TYPE_DIALOG"), const_cast<char*>("_NET_WM_PID"),
                   const_cast<char*>("_NET_ACTIVE_WINDOW")};
  Atom atoms[6] = {};
  // One round trip for all six atoms; passing False creates any atom that does not exist yet.
  XInternAtoms(display_, names, 6, False, atoms);
  motifHints_ = atoms[0];
  windowType_ = atoms[1];
  typeNormal_ = atoms[2];
  typeDialog_ = atoms[3];
  pid_ = atoms[4];
  activeWindow_ = atoms[5];
}

void WindowRoles::Apply(Window window, const WindowRole& role) const {
  // Dialog frames: movable, never resizable, minimizable or maximizable.
  MotifHints hints{};
  hints.flags = kHintFunctions | kHintDecorations;
  // The close function and the window-menu decoration appear only with a close box: with closeBox
  // false, functions is move only and decorations are the border and the title.
  hints.functions = kFunctionMove | (role.closeBox ? kFunctionClose : 0);
  hints.decorations = kDecorBorder | kDecorTitle | (role.closeBox ? kDecorMenu : 0);
  XChangeProperty(display_, window, motifHints_, motifHints_, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), 5);

  // An application window is typed NORMAL, which gets a taskbar entry; every other window is a
  // DIALOG.
  const Atom type = role.applicationWindow ? typeNormal_ : typeDialog_;
  XChangeProperty(display_, window, windowType_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  // An owner of 0 sets no transient hint.
  if (role.owner) XSetTransientForHint(display_, window, role.owner);
  SetFixedSize(display_, window, role.width, role.height);
  SetClass(display_, window);
  SetOwnerProcess(display_, window, pid_);
}

// Asks the window manager through a _NET_ACTIVE_WINDOW message to the root window, then raises and
// focuses the window directly, which also works with no window manager running.
void WindowRoles::Activate(Window window) const {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = activeWindow_;
  message.xclient.format = 32;
  message.xclient.data.l[0] = 1;  // the request comes from an application
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XRaiseWindow(display_, window);
  Focus(window);
}

ServerGrab::ServerGrab(Display* display) : display_(display) { XGrabServer(display_); }

ServerGrab::~ServerGrab() {
  // The flush sends the ungrab at once; otherwise it would wait in the output buffer while the
  // server stays grabbed.
  XUngrabServer(display_);
  XFlush(display_);
}

void WindowRoles::KeepContents(Window window) const {
  XSetWindowAttributes attributes{};
  // WhenMapped makes the server keep the pixels only while the window is mapped.
  attributes.backing_store = WhenMapped;
  XChangeWindowAttributes(display_, window, CWBackingStore, &attributes);
}

// Returns silently when the window's attributes cannot be read.
void WindowRoles::Focus(Window window) const {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes)) return;
  if (attributes.map_state != IsViewable) return;  // focusing it would be a BadMatch
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
}

}  // namespace corvane::ui::fltkws
