// What a message box means, decided once for every window system: the
// buttons of its type (the first is the default), and what Escape and the
// close box give. A window system draws the box and reports the user's acts
// here, as it does for a dialog's host.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "framework/window_system.h"
#include "win32/user.h"

namespace corvane::ui {

struct MessageBoxButton {
  int result;         // IDOK, IDCANCEL, IDYES, IDNO: also the button's control id
  std::string label;  // "&" marks the key that presses it
};

class MessageBoxAnswer final : public DialogHost {
 public:
  // nullopt for a type no window system shows (only MB_OK, MB_OKCANCEL and
  // MB_YESNO exist here).
  static std::optional<MessageBoxAnswer> ForType(UINT type);

  UINT Type() const { return type_; }
  const std::vector<MessageBoxButton>& Buttons() const { return buttons_; }
  int DefaultButton() const { return buttons_.front().result; }
  // Windows offers the close box only where Escape answers: a Yes/No box has
  // no way out but its buttons.
  bool HasCloseBox() const { return escape_ != 0; }

  bool Answered() const { return result_ != 0; }
  int Result() const { return result_; }

  // Reported by the window system.
  void OnButton(int controlId) override;
  void OnEnter(int focusedControlId) override;  // presses the focused button
  void OnEscape() override;
  void OnCloseBox() override { OnEscape(); }
  void OnHelpKey() override {}
  void OnPaint() override;
  // The window the box is drawn in, for the default painting.
  void PaintInto(NativeDialog* window) { window_ = window; }

 private:
  MessageBoxAnswer(UINT type, std::vector<MessageBoxButton> buttons, int escape)
      : type_(type), buttons_(std::move(buttons)), escape_(escape) {}

  UINT type_;
  std::vector<MessageBoxButton> buttons_;
  int escape_;  // what Escape and the close box give; 0: nothing
  int result_ = 0;
  NativeDialog* window_ = nullptr;
};

// Shows a modal box on the window system in force; the button's result, or 0
// when no box could be shown.
int ShowMessageBox(NativeDialog* owner, const std::string& text, const std::string& caption,
                   UINT type);

}  // namespace corvane::ui
