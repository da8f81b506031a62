/*
 * Helpers for GUI tests that run the real programs: they give those programs an environment rooted
 * in the test's own home, wait on windows by title by pumping events until a condition holds or
 * time runs out, and click controls at the pixel positions their dialog templates give. They also
 * register a shell script as the HTML opener that keeps a copy of the page.
 */
#include "program_test.h"

#include <stdexcept>

#include "framework/fltk_window_system.h"
#include "launcher/resource_ids.h"
#include "launcher/resources.h"

namespace corvane::guitest {

using namespace std::chrono_literals;

std::map<std::string, std::string> ProgramTest::Environment() const {
  // Empty LC_ALL and LC_MESSAGES count as unset, so LANG alone picks the locale.
  return {{"DISPLAY", Gui().server.DisplayName()},
          {"HOME", home_.Path()},
          {"XDG_CONFIG_HOME", home_.File("config")},
          {"XDG_DATA_HOME", home_.File("data")},
          {"LANG", "en_US.UTF-8"},
          {"LC_ALL", ""},
          {"LC_MESSAGES", ""}};
}

std::optional<Window> ProgramTest::WaitForWindow(const std::string& title) {
  PumpUntil([&] { return User().FocusedWindow(title).has_value(); }, 10s);
  auto window = User().FindWindow(title);
  if (window) {
    const WindowBox box = User().Box(*window);
    User().MovePointer(box.x + box.width / 2, box.y + 2);
  }
  return window;
}

bool ProgramTest::WaitUntilGone(const std::string& title) {
  return PumpUntil([&] { return !User().FindWindow(title); }, 10s);
}

Rect ProgramTest::ControlRect(const res::DialogTemplate& dialog, int controlId) {
  const res::ControlTemplate* control = dialog.FindControl(controlId);
  if (!control) throw std::runtime_error("no control " + std::to_string(controlId));
  const ui::BaseUnits u = ui::FltkDialogBaseUnits(dialog.pointSize);
  return {u.ToPixelsX(control->x), u.ToPixelsY(control->y), u.ToPixelsX(control->cx), u.ToPixelsY(control->cy)};
}

void ProgramTest::ClickControl(Window window, const res::DialogTemplate& dialog, int controlId) {
  const WindowBox box = User().Box(window);
  const Rect r = ControlRect(dialog, controlId);
  // Box origin plus the rectangle's centre: a box at 100,50 and a rectangle 10,20,40,14 give a
  // click at 130,77.
  User().Click(box.x + r.x + r.width / 2, box.y + r.y + r.height / 2);
}

std::string ProgramTest::SavingBrowser() {
  // The copy appears whole or not at all, so a test that waits for it never
  // reads half a page.
  const std::string page = home_.File("page.html");
  const std::string saver =
      home_.Write("save-page", "#!/bin/sh\ncp \"${1#file://}\" \"$0.part\" && mv \"$0.part\" \"" + page + "\"\n");
  std::filesystem::permissions(saver, std::filesystem::perms::owner_all);
  home_.Write("config/corvane/registry.reg",
              "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.html]\r\n@=\"htmlfile\"\r\n\r\n"
              "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"\\\"" + saver + "\\\" \\\"%1\\\"\"\r\n");
  return page;
}

std::optional<Window> ProgramTest::WaitForFailureDialog(std::chrono::milliseconds limit) {
  const res::DialogTemplate& failed = *LauncherResources().FindDialog(IDD_CONNECT_FAILED);
  const int failedWidth = ui::FltkDialogBaseUnits(failed.pointSize).ToPixelsX(failed.cx);
  std::optional<Window> dialog;
  const bool shown = PumpUntil([&] {
    dialog = User().FocusedWindow(failed.caption);
    // The caption alone is not enough; the width must also match the template's width in pixels.
    return dialog && User().Box(*dialog).width == failedWidth;
  }, limit);
  // On timeout, a window found by caption but at another width still yields nullopt.
  return shown ? dialog : std::nullopt;
}

}  // namespace corvane::guitest
