// The resource module's decoded pictures as the system's own icons and
// bitmaps, for the Win32 window system.
#pragma once
#include "framework/image.h"
#include "win32/types.h"

namespace corvane::win32ui {

// An icon with the image's alpha channel; null when the system refuses.
// The caller destroys it (DestroyIcon).
HICON SystemIcon(const res::Image& image);

// A 32-bit bitmap of the image scaled to width x height (the picture control's
// size, as the template lays it out); null when the system refuses. The
// caller deletes it (DeleteObject).
HBITMAP SystemBitmap(const res::Image& image, int width, int height);

}  // namespace corvane::win32ui
