/*
 * Models a message box's buttons and answer. ForType picks the button set from the type's
 * button-set bits, and the window system then feeds button, Enter, Escape and paint events to the
 * answer while the box runs. ShowMessageBox returns the recorded result, or 0 when no window
 * system is in force or the type is not one of the three supported sets.
 */
#include "framework/message_box.h"

#include <algorithm>

namespace corvane::ui {

std::optional<MessageBoxAnswer> MessageBoxAnswer::ForType(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return MessageBoxAnswer(MB_OK, {{IDOK, "OK"}}, IDOK);
    case MB_OKCANCEL:
      // The last argument differs by set: IDOK, IDCANCEL, or 0 for Yes/No. OnEscape sets no result
      // when escape_ is 0.
      return MessageBoxAnswer(MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL);
    case MB_YESNO: return MessageBoxAnswer(MB_YESNO, {{IDYES, "&Yes"}, {IDNO, "&No"}}, 0);
    default: return std::nullopt;
  }
}

void MessageBoxAnswer::OnButton(int controlId) {
  const bool ours = std::any_of(buttons_.begin(), buttons_.end(),
                                [controlId](const MessageBoxButton& b) { return b.result == controlId; });
  // Ids not among the box's buttons are ignored and leave the result as it was.
  if (ours) result_ = controlId;
}

void MessageBoxAnswer::OnEnter(int focusedControlId) {
  // The focus rests on one of the buttons; with none, the default answers.
  OnButton(focusedControlId > 0 ? focusedControlId : DefaultButton());
}

void MessageBoxAnswer::OnEscape() {
  if (escape_) result_ = escape_;
}

void MessageBoxAnswer::OnPaint() {
  // Without a window attached, painting does nothing.
  if (window_) window_->PaintDefault();
}

int ShowMessageBox(NativeDialog* owner, const std::string& text, const std::string& caption,
                   UINT type) {
  WindowSystem* windows = CurrentWindowSystem();
  std::optional<MessageBoxAnswer> answer = MessageBoxAnswer::ForType(type);
  if (!windows || !answer) return 0;
  windows->RunMessageBox(owner, text, caption, *answer);
  return answer->Result();
}

}  // namespace corvane::ui
