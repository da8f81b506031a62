// What the framework's handles stand for. The handle types are the
// platform's (the system's own on Windows), so the framework's objects are
// named through them rather than by defining them: a device context names
// the window being painted, an icon handle names a decoded icon. Window
// handles are looked up in CWnd's own table (CWnd::FromHandle).
#pragma once
#include "framework/image.h"
#include "win32/types.h"

class CWnd;

namespace corvane::framework {

struct Icon {
  res::Image image;
};

inline HDC PaintHandle(CWnd* painted) { return reinterpret_cast<HDC>(painted); }
inline CWnd* PaintedWindow(HDC dc) { return reinterpret_cast<CWnd*>(dc); }

inline HICON IconHandle(Icon* icon) { return reinterpret_cast<HICON>(icon); }
inline const Icon* IconOf(HICON icon) { return reinterpret_cast<const Icon*>(icon); }

}  // namespace corvane::framework
