// Real Win32 windows: the framework's dialogs as the system's own dialogs,
// message boxes as the system's message boxes.
#pragma once
#include <memory>

#include "framework/window_system.h"

namespace corvane::ui {

std::unique_ptr<WindowSystem> MakeWin32WindowSystem();

}  // namespace corvane::ui
