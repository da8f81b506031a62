#include "pictures.h"

#include <cstring>

namespace corvane::win32ui {
namespace {

// A top-down 32-bit DIB section; `bits` receives its pixels (BGRA, which is
// how the image's 0xAARRGGBB words lie in memory).
HBITMAP TopDownDib(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

HICON SystemIcon(const res::Image& image) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  void* bits = nullptr;
  HBITMAP color = TopDownDib(image.width, image.height, &bits);
  if (!color) return nullptr;
  std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof image.pixels[0]);
  // With an alpha channel in the colour bitmap the mask is not consulted.
  HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

HBITMAP SystemBitmap(const res::Image& image, int width, int height) {
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = TopDownDib(width, height, &bits);
  if (!bitmap) return nullptr;
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < height; ++y) {
    const int sourceY = y * image.height / height;
    for (int x = 0; x < width; ++x) {
      const int sourceX = x * image.width / width;
      out[y * width + x] = image.pixels[static_cast<std::size_t>(sourceY * image.width + sourceX)];
    }
  }
  return bitmap;
}

}  // namespace corvane::win32ui
