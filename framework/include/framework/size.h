// A size in a window system's own units: pixels on a screen, cells on a
// terminal.
#pragma once

namespace corvane::ui {

struct Size {
  int width;
  int height;
};

}  // namespace corvane::ui
