/*
 * Sizes a message box around its wrapped text, its caption and a row of centred buttons, and
 * returns the layout. The text width is bounded by the screen and capped at 70, and rows beyond
 * the screen's room are dropped. Each text line becomes a static control. Each button becomes a
 * push button whose id is its result.
 */
#include "message_box.h"

#include <algorithm>
#include <vector>

#include "text_wrap.h"

namespace corvane::ui::terminal {
namespace {

constexpr int kButtonGap = 2;
constexpr int kMargin = 2;

// Mnemonic marks are not drawn in cells.
std::string CellLabel(const MessageBoxButton& button) {
  std::string label;
  for (char c : button.label)
    if (c != '&') label += c;
  return label;
}

int ButtonWidth(const MessageBoxButton& button) {
  // Labels shorter than 4 characters still get 10 cells. For example, "&Cancel" gives "Cancel", so
  // its width is 6 + 6 = 12.
  return std::max(10, static_cast<int>(CellLabel(button).size()) + 6);
}

}  // namespace

CellLayout LayoutMessageBox(const std::string& text, const std::string& caption,
                            const MessageBoxAnswer& answer, Size screen) {
  const std::vector<MessageBoxButton>& buttons = answer.Buttons();
  // Starting at minus one gap means n buttons add only n-1 gaps. "OK" (10) and "Cancel" (12) give
  // -2 + 12 + 14 = 22.
  int buttonsWidth = -kButtonGap;
  for (const MessageBoxButton& button : buttons) buttonsWidth += ButtonWidth(button) + kButtonGap;

  // The text may use the width of the screen less the frame and margins.
  int textRoom = std::max(20, std::min(screen.width - 2 - 2 * kMargin, 70));
  std::vector<std::string> lines = WrapText(text, textRoom);
  // At least one line is always kept, even on a very short screen.
  int lineRoom = std::max(1, screen.height - 6);  // frame, blank rows, button row
  if (static_cast<int>(lines.size()) > lineRoom) lines.resize(static_cast<std::size_t>(lineRoom));

  int captionWidth = static_cast<int>(caption.size()) + 8;
  // The caption's own 8 extra cells count in full, because the margins taken off here are added
  // back.
  int clientCols = std::max({WidestLine(lines), buttonsWidth, captionWidth - 2 * kMargin}) + 2 * kMargin;
  // The client's first row stays blank and the text starts on row 2. One blank row follows the
  // text, and the buttons take the last client row.
  int clientRows = static_cast<int>(lines.size()) + 3;

  CellLayout layout;
  layout.caption = caption;
  layout.closeBox = answer.HasCloseBox();
  layout.client = {1, 1, clientRows, clientCols};
  layout.frame = {clientCols + 2, clientRows + 2};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    CellControl line;
    line.text = lines[i];
    line.rect = {2 + static_cast<int>(i), 1 + kMargin, 1, clientCols - 2 * kMargin};
    layout.controls.push_back(line);
  }
  // With 26 client columns and 22 of buttons, the row starts at column 1 + 2 = 3.
  int col = 1 + (clientCols - buttonsWidth) / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    CellControl button;
    button.id = buttons[i].result;
    button.kind = res::ControlKind::PushButton;
    button.text = CellLabel(buttons[i]);
    // The first button of the answer is the default one.
    button.defaultButton = i == 0;
    button.tabStop = true;
    button.rect = {clientRows, col, 1, ButtonWidth(buttons[i])};
    layout.controls.push_back(button);
    col += ButtonWidth(buttons[i]) + kButtonGap;
  }
  return layout;
}

}  // namespace corvane::ui::terminal
