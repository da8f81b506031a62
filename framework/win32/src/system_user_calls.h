// The system's own user-interface functions of the names the framework routes
// to itself (win32/user.h), reached under names of their own. Included first
// by the Win32 window system's sources, before the routing exists.
#pragma once
#include "win32/types.h"

namespace corvane::win32ui {

inline int SystemMetric(int index) { return ::GetSystemMetrics(index); }
inline bool WindowIsIconic(HWND window) { return ::IsIconic(window) != FALSE; }
inline RECT ClientArea(HWND window) {
  RECT area{};
  ::GetClientRect(window, &area);
  return area;
}
inline void DrawSystemIcon(HDC dc, int x, int y, HICON icon) { ::DrawIcon(dc, x, y, icon); }

}  // namespace corvane::win32ui
