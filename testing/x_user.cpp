/*
 * Acts as a second X client that plays the user: it reads window trees, titles, properties and
 * on-screen pixels, and sends pointer and key input through XTest. Most queries walk the tree with
 * XQueryTree and free the returned child list. Every property reader goes through PropertyItems,
 * which keeps only 32-bit data. The constructor installs a process-wide error handler that drops
 * errors on this connection and passes the rest to the handler it replaced. The destructor puts
 * that handler back, and the two globals hold one XUser's connection at a time.
 */
#include "x_user.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>

namespace corvane::guitest {

// Counts entries into dark rows. A row is dark once any pixel in the column range has red, green
// and blue all below 96. Rows that are dark, dark, light, dark count as 2 lines. The ranges are
// clipped to the capture's width and height.
int Capture::TextLines(int x0, int y0, int x1, int y1) const {
  int lines = 0;
  bool inLine = false;
  for (int y = y0; y < y1 && y < height; ++y) {
    bool dark = false;
    // The scan of a row stops at its first dark pixel.
    for (int x = x0; x < x1 && x < width && !dark; ++x) {
      const std::uint32_t p = At(x, y);
      // For example, 0x404040 is dark (0x40 is 64), and 0x606060 is not (0x60 is 96).
      dark = ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
    }
    if (dark && !inLine) ++lines;
    inLine = dark;
  }
  return lines;
}

// Uses the same darkness test as TextLines, over the whole capture.
int Capture::DarkPixels() const {
  int count = 0;
  for (std::uint32_t p : pixels) count += ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
  return count;
}

namespace {

// The user looks at windows that the program may destroy at any moment; a
// window gone between two requests is no error of the program's.
Display* userDisplay = nullptr;
// The handler that was installed before the XUser, saved so it can be restored and forwarded to.
XErrorHandler programHandler = nullptr;

// Returning 0 for an error on the user's connection keeps Xlib from treating it as fatal. Errors
// on any other connection go to the saved handler, or are dropped when there was none.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
  if (display == userDisplay) return 0;
  return programHandler ? programHandler(display, error) : 0;
}

}  // namespace

XUser::XUser(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
  if (!display_) throw std::runtime_error("cannot open " + displayName);
  userDisplay = display_;
  // This replaces the handler for the whole process, so it also sees the program's own
  // connections.
  programHandler = XSetErrorHandler(&IgnoreVanishedWindows);
}

XUser::~XUser() {
  // The handler is restored before the display is closed, while userDisplay still names it.
  XSetErrorHandler(programHandler);
  userDisplay = nullptr;
  XCloseDisplay(display_);
}

// XQueryTree lists the root's children in stacking order. Unmapped windows and InputOnly windows
// are left out.
std::vector<Window> XUser::ViewableWindows() const {
  Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<Window> viewable;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return viewable;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.c_class == InputOutput)
      viewable.push_back(children[i]);
  }
  if (children) XFree(children);
  return viewable;  // bottom to top
}

std::string XUser::Title(Window window) const {
  char* name = nullptr;
  std::string title;
  // A window without a name, or one that vanished, gives "".
  if (XFetchName(display_, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

namespace {
// A window manager puts each client inside a frame of its own: look below
// the top-level windows for the client that carries the title.
std::optional<Window> FindTitled(const XUser& user, Display* display, Window window,
                                 const std::string& title, int depth) {
  // The depth limits how far below a top-level window the search goes: FindWindow passes 3, enough
  // for a client nested inside its frame.
  if (user.Title(window) == title) return window;
  if (depth == 0) return std::nullopt;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  // Children are tried from the last one down, which is topmost first, and the search stops at the
  // first match.
  for (unsigned i = count; i-- > 0 && !found;) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
      found = FindTitled(user, display, children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}
}  // namespace

std::optional<Window> XUser::FindWindow(const std::string& title) const {
  const auto windows = ViewableWindows();
  // Walks the list in reverse, so the topmost match wins.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (auto found = FindTitled(*this, display_, *it, title, 3)) return found;
  }
  return std::nullopt;
}

// Climbs parents until the parent is the root. If a query fails, the window reached so far is
// returned.
Window XUser::TopLevelOf(Window window) const {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

// The index counts from the bottom: with 5 top-level windows, the topmost one is 4. It is -1 when
// the window's top level is not a child of the root.
int XUser::StackingIndex(Window window) const {
  const Window top = TopLevelOf(window);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int index = -1;
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == top) index = static_cast<int>(i);
  }
  if (children) XFree(children);
  return index;
}

bool XUser::HasFocus(Window window) const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // A window manager may give the focus to a child of the window it framed.
  for (Window w = focus; w != 0 && w != PointerRoot;) {
    if (w == window) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    // The root has been reached without meeting the window.
    if (w == root) return false;
    w = parent;
  }
  return false;
}

std::optional<Window> XUser::FocusedWindow(const std::string& title) const {
  const auto window = FindWindow(title);
  if (window && HasFocus(*window)) return window;
  return std::nullopt;
}

WindowBox XUser::Box(Window window) const {
  // Zero-initialised, so a failed query gives a box of size 0. The position is the window's origin
  // translated to root coordinates.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

Capture XUser::Grab(Window window) const {
  const WindowBox box = Box(window);
  Capture capture;
  // Read from the root: what is on the screen, not what the window would
  // draw if asked.
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), box.x, box.y, box.width,
                            box.height, AllPlanes, ZPixmap);
  if (!image) return capture;
  capture.width = box.width;
  capture.height = box.height;
  capture.pixels.reserve(static_cast<std::size_t>(box.width) * box.height);
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x) capture.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return capture;
}

std::optional<unsigned long> XUser::MotifFunctions(Window window) const {
  // Five longs of the property's own type: flags, functions, decorations, ...
  const auto items = PropertyItems(window, "_MOTIF_WM_HINTS", AnyPropertyType, 5);
  // Fewer than two items means there is no functions field.
  if (items.size() < 2) return std::nullopt;
  return items[1];
}

std::vector<unsigned long> XUser::PropertyItems(Window window, const char* name, Atom type,
                                                long most) const {
  // With False, the atom is created if it does not exist yet; the property is then simply absent.
  const Atom property = XInternAtom(display_, name, False);
  Atom actualType;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  // `most` counts 32-bit units. A missing property or one of another type yields no 32-bit items.
  if (XGetWindowProperty(display_, window, property, 0, most, False, type, &actualType, &format, &count,
                         &after, &data) == Success && data && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    // `count` is the number of items, not bytes.
    items.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return items;
}

std::vector<std::string> XUser::AtomNames(Window window, const char* property) const {
  std::vector<std::string> names;
  // At most 64 atoms are read.
  for (unsigned long atom : PropertyItems(window, property, XA_ATOM, 64)) {
    if (char* name = XGetAtomName(display_, static_cast<Atom>(atom))) {
      names.push_back(name);
      XFree(name);
    }
  }
  return names;
}

std::string XUser::WindowType(Window window) const {
  const auto names = AtomNames(window, "_NET_WM_WINDOW_TYPE");
  // Empty both when the property is missing and when it lists several types.
  return names.size() == 1 ? names.front() : std::string();
}

std::vector<std::string> XUser::IconSizes(Window window) const {
  // At most 1 << 20 longs are read; anything beyond that is not looked at.
  const auto longs = PropertyItems(window, "_NET_WM_ICON", XA_CARDINAL, 1 << 20);
  std::vector<std::string> sizes;
  // Each picture: width, height, then width * height pixels.
  for (std::size_t at = 0; at + 2 <= longs.size();) {
    const unsigned long w = longs[at], h = longs[at + 1];
    sizes.push_back(std::to_string(w) + "x" + std::to_string(h));
    at += 2 + w * h;
  }
  return sizes;
}

std::vector<std::string> XUser::AllowedActions(Window window) const {
  return AtomNames(window, "_NET_WM_ALLOWED_ACTIONS");
}

std::pair<std::string, std::string> XUser::Class(Window window) const {
  XClassHint hint{};
  std::pair<std::string, std::string> names;
  if (XGetClassHint(display_, window, &hint)) {
    // A missing part becomes "".
    names = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  return names;
}

long XUser::Pid(Window window) const {
  const auto items = PropertyItems(window, "_NET_WM_PID", XA_CARDINAL, 1);
  return items.size() == 1 ? static_cast<long>(items.front()) : 0;
}

Window XUser::TransientFor(Window window) const {
  Window owner = 0;
  return XGetTransientForHint(display_, window, &owner) ? owner : 0;
}

void XUser::MovePointer(int x, int y) {
  // A screen of -1 means the pointer's current screen.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  // XSync makes the server handle the event before the call returns.
  XSync(display_, False);
}

void XUser::Click(int x, int y) {
  MovePointer(x, y);
  // Button 1 is pressed and released where the pointer was just moved.
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

void XUser::PressKeycode(KeyCode code, bool shift, bool control) {
  const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
  const KeyCode controlCode = XKeysymToKeycode(display_, XK_Control_L);
  // Modifiers go down before the key and come up after it, in the reverse order.
  if (control) XTestFakeKeyEvent(display_, controlCode, True, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
  if (control) XTestFakeKeyEvent(display_, controlCode, False, CurrentTime);
  XSync(display_, False);
}

void XUser::Key(unsigned long keysym, bool control) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  // A keysym that no key produces in the current keymap throws.
  if (!code) throw std::runtime_error("no key for keysym " + std::to_string(keysym));
  // A keysym in the second column of its key needs Shift.
  const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                     XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
  PressKeycode(code, shift, control);
}

void XUser::Type(const std::string& text) {
  // Each byte is sent as its own keysym, so bytes above 127 are Latin-1 keysyms.
  for (unsigned char c : text) Key(c);  // Latin-1 keysyms are the characters
}

void XUser::RequestClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // This is the ICCCM close request: WM_DELETE_WINDOW in the first word, then a timestamp.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask, the event goes to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XUser::CoverAndUncover(const WindowBox& box) {
  XSetWindowAttributes attributes{};
  // Override-redirect keeps the window manager from framing or moving the cover, so it lands
  // exactly on `box`.
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  const Window cover = XCreateWindow(display_, DefaultRootWindow(display_), box.x, box.y, box.width,
                                     box.height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, cover);
  // The sync lets the server map the cover before it is destroyed. Destroying it then exposes the
  // windows beneath.
  XSync(display_, False);
  XDestroyWindow(display_, cover);
  XSync(display_, False);
}

}  // namespace corvane::guitest
