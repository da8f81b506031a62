#include "face_colour.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>

namespace corvane::ui::fltkws {
namespace {

// Fl::background(192, 192, 192)'s ramp from black to white: step i is
// 255 * (i / 23) ^ (log(192 / 255) / log(17 / 23)), rounded, so that step 17
// (FL_GRAY) is 192.
constexpr unsigned char kRamp[FL_NUM_GRAY] = {0x00, 0x0d, 0x1a, 0x26, 0x31, 0x3d, 0x48, 0x53,
                                              0x5f, 0x6a, 0x75, 0x80, 0x8a, 0x95, 0xa0, 0xab,
                                              0xb5, 0xc0, 0xcb, 0xd5, 0xe0, 0xea, 0xf5, 0xff};

}  // namespace

void SetFaceColour() {
  for (int i = 0; i < FL_NUM_GRAY; ++i) Fl::set_color(fl_gray_ramp(i), kRamp[i], kRamp[i], kRamp[i]);
}

}  // namespace corvane::ui::fltkws
