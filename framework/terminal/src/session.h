// The terminal as the window system uses it: its size, the keys typed at it
// and the canvas of the whole screen. Opened once, closed when the window
// system goes away or the process exits, whichever comes first.
//
// curses drives it from a module of its own (curses_module.h), loaded only
// when a program turns to the terminal: a program that shows real windows
// never maps curses and terminfo.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "canvas.h"
#include "framework/size.h"
#include "key.h"

namespace corvane::ui::terminal {

class TerminalSession {
 public:
  // nullptr with `whyNot` filled when standard input and output are not a
  // terminal that curses can drive, or the curses module cannot be loaded.
  static std::unique_ptr<TerminalSession> Open(std::string& whyNot);

  virtual ~TerminalSession() = default;

  virtual Size ScreenSize() const = 0;
  // Picks up a size change the terminal reported; true when the size changed.
  virtual bool FollowResize() = 0;
  // The next key within `timeoutMs`, or nullopt when none came.
  virtual std::optional<Key> ReadKey(int timeoutMs) = 0;

  // Drops keys typed before now: a window that has just appeared must not
  // take keys that were meant for what was there before it.
  virtual void DiscardTypeAhead() = 0;

  virtual ScreenCanvas& Canvas() = 0;
  virtual void ForceFullRedraw() = 0;
};

}  // namespace corvane::ui::terminal
