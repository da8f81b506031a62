// The terminal session through curses, the heart of the curses module.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "curses_canvas.h"
#include "session.h"
#include "stderr_capture.h"

struct screen;

namespace corvane::ui::terminal {

class CursesSession final : public TerminalSession {
 public:
  // nullptr with `whyNot` filled when standard input and output are not a
  // terminal that curses can drive.
  static std::unique_ptr<CursesSession> Open(std::string& whyNot);
  ~CursesSession() override;
  CursesSession(const CursesSession&) = delete;
  CursesSession& operator=(const CursesSession&) = delete;

  Size ScreenSize() const override;
  bool FollowResize() override;
  std::optional<Key> ReadKey(int timeoutMs) override;
  void DiscardTypeAhead() override;
  ScreenCanvas& Canvas() override { return canvas_; }
  void ForceFullRedraw() override;

 private:
  CursesSession(struct screen* screen, bool wideText, std::unique_ptr<StderrCapture> capture);
  std::optional<Key> KeyFromCurses(int status, wint_t code);

  struct screen* screen_;
  CursesCanvas canvas_;
  std::unique_ptr<StderrCapture> stderrCapture_;  // released once the terminal is given back
};

}  // namespace corvane::ui::terminal
