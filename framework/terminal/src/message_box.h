// Message boxes on the terminal: the window laid out around the text and its
// buttons.
#pragma once
#include <string>

#include "cell_layout.h"
#include "framework/message_box.h"

namespace corvane::ui::terminal {

// The box with the answer's buttons, no larger than the screen.
CellLayout LayoutMessageBox(const std::string& text, const std::string& caption,
                            const MessageBoxAnswer& answer, Size screen);

}  // namespace corvane::ui::terminal
