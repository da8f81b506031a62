// What the tests that run our real programs under Xvfb share: a home of the
// test's own, the programs' environment, windows waited for by their titles,
// controls clicked where the framework puts them, and a browser that keeps
// the page it was given.
#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "framework/resources.h"
#include "gui_session.h"
#include "temp_dir.h"

namespace corvane::guitest {

struct Rect {
  int x, y, width, height;
};

class ProgramTest : public GuiTest {
 protected:
  std::map<std::string, std::string> Environment() const;
  std::filesystem::path WorkFolder() const { return home_.File("work"); }

  // Waits until a window of ours with this title has the keyboard, as a
  // person waits for it, and puts the pointer on it.
  std::optional<Window> WaitForWindow(const std::string& title);
  bool WaitUntilGone(const std::string& title);

  // A control's rectangle in window pixels, converted as the windows convert it.
  static Rect ControlRect(const res::DialogTemplate& dialog, int controlId);
  void ClickControl(Window window, const res::DialogTemplate& dialog, int controlId);

  // Registers a browser that keeps a copy of the page it is given: the
  // page's path (empty until Help has opened one).
  std::string SavingBrowser();
  // dialgate's failure dialog, once it has the keyboard at its own size.
  std::optional<Window> WaitForFailureDialog(std::chrono::milliseconds limit);

  corvane::testing::TempDir home_;
};

}  // namespace corvane::guitest
