/*
 * Reduces an image to a block of character cells, each holding an ink level from 0 to 4. Each cell
 * averages the ink of the pixels it covers. Dark, opaque pixels carry the most ink and transparent
 * ones carry none. Any input that cannot be read gives an empty block.
 */
#include "pictures.h"

#include <algorithm>
#include <cstdint>

namespace corvane::ui::terminal {
namespace {

// Ink of one 0xAARRGGBB pixel, 0 to 255: dark and opaque is full ink, so a
// logo on a light or transparent ground shows as its outline.
int Ink(std::uint32_t pixel) {
  int alpha = static_cast<int>(pixel >> 24);
  int red = static_cast<int>((pixel >> 16) & 0xFF);
  int green = static_cast<int>((pixel >> 8) & 0xFF);
  int blue = static_cast<int>(pixel & 0xFF);
  int luma = (red * 299 + green * 587 + blue * 114) / 1000;
  // Opaque black gives 255 and opaque white gives 0. Black at alpha 128 gives 128.
  return (255 - luma) * alpha / 255;
}

}  // namespace

ShadedBlock ShadeImage(const res::Image& image, int cols, int rows) {
  ShadedBlock block;
  if (cols < 1 || rows < 1 || image.width < 1 || image.height < 1 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
    // An empty block has 0 columns, 0 rows and no levels.
    return block;
  }
  block.cols = cols;
  block.rows = rows;
  for (int row = 0; row < rows; ++row) {
    int top = row * image.height / rows;
    // Each cell takes at least one pixel even when the block outnumbers the pixels. With 2 pixel
    // rows and 4 cell rows, cell row 1 gets pixel row 0 alone.
    int bottom = std::max(top + 1, (row + 1) * image.height / rows);
    for (int col = 0; col < cols; ++col) {
      int left = col * image.width / cols;
      int right = std::max(left + 1, (col + 1) * image.width / cols);
      long sum = 0;
      int count = 0;
      for (int y = top; y < bottom && y < image.height; ++y) {
        for (int x = left; x < right && x < image.width; ++x) {
          sum += Ink(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
          ++count;
        }
      }
      int ink = count ? static_cast<int>(sum / count) : 0;
      // This maps 0 to 255 onto 0 to 4: ink 51 gives 0, 52 gives 1 and 255 gives 4.
      block.levels.push_back((ink * 5) / 256);
    }
  }
  return block;
}

ShadedBlock ShadeBitmap(const res::ResourceModule& module, int bitmapId, int cols, int rows) {
  const res::Picture* picture = module.FindBitmap(bitmapId);
  // A missing bitmap or undecodable bytes give the empty block, as a failed shading would.
  if (!picture) return {};
  std::optional<res::Image> image = res::DecodeBmp(picture->bytes, picture->size);
  if (!image) return {};
  return ShadeImage(*image, cols, rows);
}

}  // namespace corvane::ui::terminal
