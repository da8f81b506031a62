// The face colour's gray ramp, set without FLTK's arithmetic, must be the
// very ramp FLTK computes for it: every bevel is drawn from these grays.
#include "face_colour.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FaceColour, TheRampFltkComputesForIt) {
  Fl::background(192, 192, 192);
  unsigned computed[256];
  for (int i = 0; i < 256; ++i) computed[i] = Fl::get_color(static_cast<Fl_Color>(i));
  Fl::background(100, 120, 140);  // another ramp in between
  ui::fltkws::SetFaceColour();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Fl::get_color(static_cast<Fl_Color>(i)), computed[i]) << "colour " << i;
}

}  // namespace
}  // namespace corvane
