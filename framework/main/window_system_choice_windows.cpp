#include "framework/win32_window_system.h"
#include "window_system_choice.h"

namespace corvane::ui {

// Windows always has its own windows.
std::unique_ptr<WindowSystem> ChooseWindowSystem(std::string&) { return MakeWin32WindowSystem(); }

}  // namespace corvane::ui
