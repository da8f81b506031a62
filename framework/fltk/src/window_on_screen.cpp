/*
 * Puts each window on screen: it is shown and given its role under a server grab, then registered
 * as shown (and as modal when asked), drawn, given the keyboard and its control's focus, and
 * cleared of keys typed ahead for other windows.
 */
#include "window_on_screen.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace corvane::ui::fltkws {

void PutOnScreen(Session& session, Fl_Window& window, const ScreenEntry& entry) {
  if (!window.shown()) {
    // The grab is released at the end of this block, after the role is set, so a window manager
    // handles the map request with the role already there.
    ServerGrab grab(session.display());
    window.show();
    const ::Window xid = fl_xid(&window);
    session.roles().Apply(xid, entry.role);
    session.roles().KeepContents(xid);
    if (entry.whileGrabbed) entry.whileGrabbed(xid);
  }
  session.Shown(&window);
  if (entry.modal) session.BeginModal(&window);
  window.wait_for_expose();
  Fl::flush();
  session.roles().Focus(fl_xid(&window));
  if (entry.focusControl) entry.focusControl();
  session.DiscardTypeAhead(fl_xid(&window));  // and drawn on the server when we return
}

}  // namespace corvane::ui::fltkws
