// A rectangle of character cells.
#pragma once

namespace corvane::ui::terminal {

struct CellRect {
  int row = 0;
  int col = 0;
  int rows = 0;
  int cols = 0;
};

}  // namespace corvane::ui::terminal
