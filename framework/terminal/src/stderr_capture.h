// While curses owns the terminal, what the program and the programs it
// starts write to standard error would be drawn over the windows and then
// wiped with them. It goes to a file instead, and comes out on the real
// standard error, as it came, once the terminal is given back.
#pragma once

namespace corvane::ui::terminal {

class StderrCapture {
 public:
  StderrCapture();   // starts capturing; does nothing when it cannot
  ~StderrCapture();  // Release()
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts the real standard error back and writes out what was captured.
  // Safe to call more than once, and from an exit handler.
  void Release();

 private:
  int saved_ = -1;    // the real standard error
  int capture_ = -1;  // the file that stands in for it
};

}  // namespace corvane::ui::terminal
