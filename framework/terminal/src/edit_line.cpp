/*
 * Keeps one edit field's text together with a cursor position, a remembered horizontal scroll and
 * a whole-text selection flag. Every editing call first gives up a selection, and a selection that
 * is still live on a non-empty text is deleted as a whole. Movement calls only clear the flag.
 * ScrollFor is asked for the scroll at draw time, so it can follow any of these changes.
 */
#include "edit_line.h"

#include <algorithm>

namespace corvane::ui::terminal {

void EditLine::SetText(const std::string& text) {
  text_ = text;
  cursor_ = 0;
  scroll_ = 0;
  allSelected_ = false;
}

void EditLine::SetLimit(int maxChars) { limit_ = maxChars; }

void EditLine::SelectAll() {
  allSelected_ = true;
  cursor_ = static_cast<int>(text_.size());
}

bool EditLine::DropSelection() {
  // A flag left set on an empty text still counts as no selection, but it is cleared here so it
  // cannot come back once text is typed.
  if (!AllSelected()) {
    allSelected_ = false;
    return false;
  }
  text_.clear();
  cursor_ = 0;
  scroll_ = 0;
  allSelected_ = false;
  return true;
}

bool EditLine::Type(char latin1) {
  // A live selection is deleted first, so typing replaces the whole text. The length check below
  // then applies to the emptied field.
  DropSelection();
  if (static_cast<int>(text_.size()) >= limit_) return false;
  text_.insert(text_.begin() + cursor_, latin1);
  ++cursor_;
  return true;
}

void EditLine::Backspace() {
  // Deleting the selection is the whole effect, so no character is removed next to the cursor.
  if (DropSelection() || cursor_ == 0) return;
  text_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
  --cursor_;
}

void EditLine::Delete() {
  if (DropSelection() || cursor_ >= static_cast<int>(text_.size())) return;
  text_.erase(static_cast<std::size_t>(cursor_), 1);
}

void EditLine::Left() {
  allSelected_ = false;
  cursor_ = std::max(0, cursor_ - 1);
}

void EditLine::Right() {
  allSelected_ = false;
  cursor_ = std::min(static_cast<int>(text_.size()), cursor_ + 1);
}

void EditLine::Home() {
  allSelected_ = false;
  cursor_ = 0;
}

void EditLine::End() {
  allSelected_ = false;
  cursor_ = static_cast<int>(text_.size());
}

int EditLine::ScrollFor(int width) {
  if (width < 1) return scroll_ = cursor_;
  // The cursor may stand just behind the last character, so it needs a cell
  // of its own at the right edge.
  if (cursor_ < scroll_) scroll_ = cursor_;
  // With width 5 and the cursor at 12 after a 12-character text, scroll becomes 8, showing
  // characters 8 to 11 plus the cursor's cell.
  if (cursor_ >= scroll_ + width) scroll_ = cursor_ - width + 1;
  int textEnd = static_cast<int>(text_.size());
  // After the text shrinks, this pulls the view back so it does not show blank cells past the end
  // while earlier text is hidden.
  scroll_ = std::max(0, std::min(scroll_, std::max(0, textEnd - width + 1)));
  scroll_ = std::min(scroll_, cursor_);
  return scroll_;
}

}  // namespace corvane::ui::terminal
