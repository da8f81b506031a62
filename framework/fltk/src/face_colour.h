// The 3-D face colour of the dialogs (192, 192, 192, as on Windows 95) in
// FLTK's gray ramp.
#pragma once

namespace corvane::ui::fltkws {

// Sets the gray ramp that Fl::background(192, 192, 192) would set, so that
// FL_GRAY is the face colour and the bevels' lighter and darker grays follow
// it, without Fl::background's pow() and log(): those map the C library's
// math tables, 180 KiB of each program's memory, for a ramp that is always
// the same.
void SetFaceColour();

}  // namespace corvane::ui::fltkws
