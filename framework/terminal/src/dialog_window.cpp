/*
 * TerminalDialog is one dialog window on the terminal. It holds its CellLayout, one EditLine and
 * one ShadedBlock for each control (all indexed like layout_.controls), its frame's top-left cell
 * on screen, and the index of the focused control. Keys and clicks change focus or edit text, and
 * Enter, Escape, Help, buttons and the close box are passed to the DialogHost. Each change tells
 * the WindowStack, which also raises the dialog on Show and drops it on destruction. Draw paints
 * the frame, then lets the host paint the client area, then draws the controls and places the
 * cursor.
 */
#include "dialog_window.h"

#include <algorithm>

#include "text_wrap.h"

namespace corvane::ui::terminal {
namespace {

// The row a one-line control (a button, an edit field) is drawn on.
int MiddleRow(const CellRect& rect) { return rect.row + (rect.rows - 1) / 2; }

// Falls back to a tighter label, cut to the width when needed. For "OK", "[> OK <]" needs 8 cells;
// at width 6 it becomes "[OK]", at width 3 "[OK", and at zero or less it is empty.
std::string ButtonLabel(const CellControl& button, int width) {
  std::string label = button.defaultButton ? "[> " + button.text + " <]" : "[ " + button.text + " ]";
  if (static_cast<int>(label.size()) <= width) return label;
  label = "[" + button.text + "]";
  return label.substr(0, static_cast<std::size_t>(std::max(0, width)));
}

bool IsEdit(const CellControl& control) { return control.kind == res::ControlKind::Edit; }
bool IsButton(const CellControl& control) { return control.kind == res::ControlKind::PushButton; }

}  // namespace

TerminalDialog::TerminalDialog(CellLayout layout, std::vector<ShadedBlock> pictures, DialogHost& host,
                               WindowStack& stack)
    : layout_(std::move(layout)),
      pictures_(std::move(pictures)),
      edits_(layout_.controls.size()),
      host_(host),
      stack_(&stack) {
  // Resized to one block per control, so pictures_[index] is valid for every control even when
  // fewer pictures were passed.
  pictures_.resize(layout_.controls.size());
  for (std::size_t i = 0; i < layout_.controls.size(); ++i) {
    // edits_ has an entry for every control, but only edit fields get their template text here.
    if (IsEdit(layout_.controls[i])) edits_[i].SetText(layout_.controls[i].text);
  }
}

TerminalDialog::~TerminalDialog() {
  if (stack_) stack_->Remove(*this);
}

// x is the column and y the row of the frame's top-left cell on screen.
void TerminalDialog::MoveTo(int x, int y) {
  col_ = x;
  row_ = y;
  Changed();
}

void TerminalDialog::Changed() {
  if (stack_) stack_->Changed();
}

// Clamped at 0 so the frame never moves above or left of the screen. No change is reported here.
void TerminalDialog::ShiftBy(int rows, int cols) {
  row_ = std::max(0, row_ + rows);
  col_ = std::max(0, col_ + cols);
}

void TerminalDialog::Show() {
  visible_ = true;
  if (stack_) stack_->Raise(*this);
}

// The first control with the id wins, so of several sharing one id, such as IDC_STATIC, only the
// first is ever found.
int TerminalDialog::IndexOf(int controlId) const {
  for (std::size_t i = 0; i < layout_.controls.size(); ++i) {
    if (layout_.controls[i].id == controlId) return static_cast<int>(i);
  }
  return -1;
}

CellControl* TerminalDialog::Find(int controlId) {
  int index = IndexOf(controlId);
  return index < 0 ? nullptr : &layout_.controls[static_cast<std::size_t>(index)];
}

const CellControl* TerminalDialog::Find(int controlId) const {
  int index = IndexOf(controlId);
  return index < 0 ? nullptr : &layout_.controls[static_cast<std::size_t>(index)];
}

std::string TerminalDialog::ControlText(int controlId) const {
  int index = IndexOf(controlId);
  if (index < 0) return {};
  const CellControl& control = layout_.controls[static_cast<std::size_t>(index)];
  // An edit field's text lives in its EditLine; any other control's text lives in the layout.
  return IsEdit(control) ? edits_[static_cast<std::size_t>(index)].Text() : control.text;
}

void TerminalDialog::SetControlText(int controlId, const std::string& text) {
  int index = IndexOf(controlId);
  if (index < 0) return;
  CellControl& control = layout_.controls[static_cast<std::size_t>(index)];
  if (IsEdit(control)) {
    edits_[static_cast<std::size_t>(index)].SetText(text);
  } else {
    control.text = text;
  }
  Changed();
}

void TerminalDialog::LimitText(int controlId, int maxChars) {
  int index = IndexOf(controlId);
  // No redraw is asked for, because the limit alone changes nothing on screen.
  if (index >= 0) edits_[static_cast<std::size_t>(index)].SetLimit(maxChars);
}

void TerminalDialog::SetFocus(int controlId) {
  int index = IndexOf(controlId);
  if (index < 0) return;
  const CellControl& control = layout_.controls[static_cast<std::size_t>(index)];
  // Only buttons and edit fields take the focus; other ids are ignored.
  if (IsButton(control) || IsEdit(control)) FocusIndex(index);
}

void TerminalDialog::FocusIndex(int index) {
  focus_ = index;
  // As in a dialog box, an edit field reached from the keyboard has all its
  // text selected, so typing replaces it.
  if (IsEdit(layout_.controls[static_cast<std::size_t>(index)])) edits_[static_cast<std::size_t>(index)].SelectAll();
  Changed();
}

void TerminalDialog::SetIcon(IconSize, const res::Image*) {
  // A terminal has no title bar or task list to show a window's icon in.
}

// The client area in cells, with its origin at 0,0 as in a Windows client rectangle.
RECT TerminalDialog::ClientRect() const { return RECT{0, 0, layout_.client.cols, layout_.client.rows}; }

// Layout rectangles are relative to the frame's corner; adding row_ and col_ turns them into
// screen cells.
CellRect TerminalDialog::OnScreen(const CellRect& rect) const {
  return {row_ + rect.row, col_ + rect.col, rect.rows, rect.cols};
}

void TerminalDialog::PaintDefault() {
  // painting_ is set only while Draw runs the host's paint, so outside it nothing is drawn.
  if (painting_) painting_->Clear(OnScreen(layout_.client));
}

void TerminalDialog::EraseIconBackground() { PaintDefault(); }

void TerminalDialog::DrawIcon(int x, int y, const res::Image& icon) {
  if (!painting_) return;
  // The icon is shaded at the 8 x 4 cell icon size.
  ShadedBlock block = ShadeImage(icon, kIconCols, kIconRows);
  CellRect client = OnScreen(layout_.client);
  for (int row = 0; row < block.rows; ++row) {
    for (int col = 0; col < block.cols; ++col) {
      int cellRow = y + row;
      int cellCol = x + col;
      // x and y are client cells; parts outside the client area are skipped. For example, with x =
      // -2 the icon's first two columns are not drawn.
      if (cellRow < 0 || cellCol < 0 || cellRow >= client.rows || cellCol >= client.cols) continue;
      painting_->Shade(client.row + cellRow, client.col + cellCol, block.At(row, col));
    }
  }
}

int TerminalDialog::FocusedId() const {
  // 0 stands for no focus, both for the host's Enter handler and for callers.
  return focus_ < 0 ? 0 : layout_.controls[static_cast<std::size_t>(focus_)].id;
}

bool TerminalDialog::FocusedIsEdit() const {
  return focus_ >= 0 && IsEdit(layout_.controls[static_cast<std::size_t>(focus_)]);
}

void TerminalDialog::MoveFocus(int step) {
  int next = NextTabStop(layout_, focus_, step);
  // When no control has a tab stop the focus stays where it is.
  if (next >= 0) FocusIndex(next);
}

// ---- keys ----

void TerminalDialog::HandleKey(const Key& key) {
  using Kind = Key::Kind;
  // Tab, BackTab and the vertical arrows always move between tab stops, even inside an edit field.
  switch (key.kind) {
    case Kind::Tab:
    case Kind::Down: return MoveFocus(+1);
    case Kind::BackTab:
    case Kind::Up: return MoveFocus(-1);
    // The host gets the focused control's id (0 with none) and decides what Enter does.
    case Kind::Enter: return host_.OnEnter(FocusedId());
    case Kind::Escape: return host_.OnEscape();
    case Kind::Help: return host_.OnHelpKey();
    case Kind::Click: return HandleClick(key);
    case Kind::Resize:
    // Resize and Redraw change nothing in the dialog itself.
    case Kind::Redraw: return;
    default: break;
  }
  // In an edit field the remaining keys edit the text, so Left and Right move the text cursor
  // instead of the focus.
  if (FocusedIsEdit()) return HandleEditKey(key);
  if (key.kind == Kind::Left) return MoveFocus(-1);
  if (key.kind == Kind::Right) return MoveFocus(+1);
  // Space presses the focused button.
  if (key.kind == Kind::Character && key.latin1 == ' ' && focus_ >= 0 &&
      IsButton(layout_.controls[static_cast<std::size_t>(focus_)])) {
    return host_.OnButton(FocusedId());
  }
}

void TerminalDialog::HandleEditKey(const Key& key) {
  // focus_ is a valid edit index here, because HandleKey calls this only when FocusedIsEdit()
  // holds.
  EditLine& edit = Edit(static_cast<std::size_t>(focus_));
  using Kind = Key::Kind;
  switch (key.kind) {
    case Kind::Character: edit.Type(key.latin1); break;
    case Kind::Backspace: edit.Backspace(); break;
    case Kind::Delete: edit.Delete(); break;
    case Kind::Left: edit.Left(); break;
    case Kind::Right: edit.Right(); break;
    case Kind::Home: edit.Home(); break;
    case Kind::End: edit.End(); break;
    // Other keys are ignored without a redraw.
    default: return;
  }
  Changed();
}

// Three cells on the frame's top row, ending one cell before the right corner. With a frame 20
// wide they are columns 16 to 18.
CellRect TerminalDialog::CloseBoxCells() const { return {0, layout_.frame.width - 4, 1, 3}; }

int TerminalDialog::ControlAt(int row, int col) const {
  // Controls are checked in template order, so where rectangles overlap the earlier control takes
  // the click.
  for (std::size_t i = 0; i < layout_.controls.size(); ++i) {
    const CellRect& rect = layout_.controls[i].rect;
    if (row >= rect.row && row < rect.row + rect.rows && col >= rect.col && col < rect.col + rect.cols) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TerminalDialog::HandleClick(const Key& key) {
  // Screen cells become frame-relative cells, the same system as the layout rectangles.
  int row = key.row - row_;
  int col = key.col - col_;
  CellRect closeBox = CloseBoxCells();
  if (layout_.closeBox && row == closeBox.row && col >= closeBox.col && col < closeBox.col + closeBox.cols) {
    return host_.OnCloseBox();
  }
  int index = ControlAt(row, col);
  if (index < 0) return;
  const CellControl& control = layout_.controls[static_cast<std::size_t>(index)];
  if (IsEdit(control)) {
    // A click focuses the field without selecting all its text, unlike keyboard focus through
    // FocusIndex.
    focus_ = index;
    Changed();
  } else if (IsButton(control)) {
    focus_ = index;
    Changed();
    // A button fires as soon as it is pressed, after taking the focus.
    host_.OnButton(control.id);
  }
}

// ---- drawing ----

void TerminalDialog::Draw(Canvas& canvas, bool active) {
  // A hidden dialog draws nothing, the cursor included.
  if (!visible_) return;
  DrawFrame(canvas);
  // The host's paint runs after the frame and before the controls, so controls land on top of
  // whatever it paints.
  painting_ = &canvas;
  host_.OnPaint();
  painting_ = nullptr;
  for (std::size_t i = 0; i < layout_.controls.size(); ++i) DrawControl(canvas, i, active);
  if (active && !FocusedIsEdit()) {
    // The cursor rests, hidden, on the focused control (or the caption).
    CellRect at = focus_ >= 0 ? OnScreen(layout_.controls[static_cast<std::size_t>(focus_)].rect)
                              : OnScreen({0, 1, 1, 1});
    // The hidden cursor rests at the focused control's left edge on its middle row; with no focus
    // it rests on the frame's top row at column 1, by the caption.
    canvas.PlaceCursor(MiddleRow(at), at.col, false);
  }
}

void TerminalDialog::DrawFrame(Canvas& canvas) const {
  // The client area is the window's own to paint (PaintDefault); the frame
  // only draws its border and caption.
  CellRect frame = OnScreen({0, 0, layout_.frame.height, layout_.frame.width});
  canvas.Frame(frame);
  // Leaves two cells at each end of the top border, plus four more for "[x]" and a gap when there
  // is a close box. At width 30 with a close box, the caption, padding included, gets 22 cells.
  int room = layout_.frame.width - (layout_.closeBox ? 8 : 4);
  if (room > 0 && !layout_.caption.empty()) {
    std::string caption = " " + layout_.caption + " ";
    if (static_cast<int>(caption.size()) > room) caption = caption.substr(0, static_cast<std::size_t>(room));
    canvas.Text(frame.row, frame.col + 2, caption, kBold);
  }
  // Frames narrower than 6 cells get no close box drawn.
  if (layout_.closeBox && layout_.frame.width >= 6) {
    CellRect box = OnScreen(CloseBoxCells());
    canvas.Text(box.row, box.col, "[x]", kPlain);
  }
}

void TerminalDialog::DrawControl(Canvas& canvas, std::size_t index, bool active) {
  const CellControl& control = layout_.controls[index];
  // A control clipped away entirely is not drawn.
  if (control.rect.rows < 1 || control.rect.cols < 1) return;
  bool focused = static_cast<int>(index) == focus_;
  switch (control.kind) {
    case res::ControlKind::Static: return DrawStatic(canvas, control);
    case res::ControlKind::Picture: return DrawPicture(canvas, control, pictures_[index]);
    // A button shows focus only in the active dialog. An edit field gets both flags: its selection
    // shows whenever it has the focus, but it takes the cursor only when the dialog is active.
    case res::ControlKind::PushButton: return DrawButton(canvas, control, focused && active);
    case res::ControlKind::Edit: return DrawEdit(canvas, control, edits_[index], focused, active);
  }
}

void TerminalDialog::DrawStatic(Canvas& canvas, const CellControl& control) const {
  CellRect rect = OnScreen(control.rect);
  std::vector<std::string> lines = WrapText(control.text, rect.cols);
  // The text is wrapped to its own rectangle first. Only when that overflows, and the text is not
  // centred, is it rewrapped into the larger room worked out by the layout.
  bool overflows = static_cast<int>(lines.size()) > rect.rows || WidestLine(lines) > rect.cols;
  if (overflows && !control.centred && control.room.cols > 0) {
    rect = OnScreen(control.room);
    lines = WrapText(control.text, rect.cols);
  }
  // Lines beyond the rectangle's rows are dropped.
  int shown = std::min(static_cast<int>(lines.size()), rect.rows);
  for (int i = 0; i < shown; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    // For example, a 7-character line in 20 columns is indented 6.
    int indent = control.centred ? (rect.cols - static_cast<int>(line.size())) / 2 : 0;
    canvas.Text(rect.row + i, rect.col + indent, line, kPlain);
  }
}

void TerminalDialog::DrawPicture(Canvas& canvas, const CellControl& control, const ShadedBlock& shades) const {
  CellRect rect = OnScreen(control.rect);
  // The shades start one cell inside the picture's border.
  canvas.Frame(rect);
  for (int row = 0; row < shades.rows; ++row) {
    for (int col = 0; col < shades.cols; ++col) {
      canvas.Shade(rect.row + 1 + row, rect.col + 1 + col, shades.At(row, col));
    }
  }
}

void TerminalDialog::DrawButton(Canvas& canvas, const CellControl& control, bool focused) const {
  CellRect rect = OnScreen(control.rect);
  std::string label = ButtonLabel(control, rect.cols);
  // For example, "[ OK ]" (6 cells) in a 12-cell button is indented 3.
  int indent = (rect.cols - static_cast<int>(label.size())) / 2;
  // Focus shows as reverse video and the default button as bold; both can apply at once.
  unsigned style = (focused ? kReverse : kPlain) | (control.defaultButton ? kBold : kPlain);
  canvas.Text(MiddleRow(rect), rect.col + indent, label, style);
}

void TerminalDialog::DrawEdit(Canvas& canvas, const CellControl& control, EditLine& edit, bool focused,
                              bool active) {
  CellRect rect = OnScreen(control.rect);
  int row = MiddleRow(rect);
  int left = rect.col;
  int width = rect.cols;
  // Brackets need at least 3 cells so that one cell is left for text.
  if (control.bordered && width >= 3) {
    canvas.Text(row, rect.col, "[", kPlain);
    canvas.Text(row, rect.col + width - 1, "]", kPlain);
    left += 1;
    width -= 2;
  }
  // The EditLine picks the first shown character for this width; the cursor column below is
  // measured from it.
  int scroll = edit.ScrollFor(width);
  std::string shown = edit.Text().substr(static_cast<std::size_t>(scroll), static_cast<std::size_t>(width));
  // Padded with blanks so the underline marks the whole field, even when it is empty.
  shown.resize(static_cast<std::size_t>(width), ' ');
  canvas.Text(row, left, shown, kUnderline);
  if (focused && edit.AllSelected()) {
    // Only the shown text is reversed. With 5 characters, width 10 and scroll 0, five cells are
    // reversed.
    int selected = std::min(width, static_cast<int>(edit.Text().size()) - scroll);
    canvas.Text(row, left, shown.substr(0, static_cast<std::size_t>(selected)), kReverse);
  }
  if (focused && active) canvas.PlaceCursor(row, left + edit.Cursor() - scroll, true);
}

}  // namespace corvane::ui::terminal
