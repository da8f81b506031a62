/*
 * Implements the framework's window system on Win32. Dialogs become system dialog windows, modal
 * runs get their own message loop, and message boxes go to MessageBoxW. RunModal holds an
 * OtherWindowsDisabled for its whole loop, so input reaches only the modal dialog. When the loop
 * returns, the disabled windows are enabled again.
 */
#include "system_user_calls.h"
// (first: see there)
#include "framework/win32_window_system.h"

#include <string>
#include <vector>

#include "dialog_template_image.h"
#include "dialog_window.h"
#include "framework/message_box.h"

namespace corvane::ui {
namespace {

std::wstring Wide(const std::string& utf8) {
  std::u16string text = win32ui::Utf16FromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

// While a dialog runs modally the program's other windows take no input, as
// the system's own modal loops disable their owners.
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(HWND modal) : modal_(modal) {
    EnumThreadWindows(GetCurrentThreadId(), &OtherWindowsDisabled::Disable,
                      reinterpret_cast<LPARAM>(this));
  }
  ~OtherWindowsDisabled() {
    for (HWND window : disabled_) {
      // A window destroyed in the meantime is skipped.
      if (IsWindow(window)) EnableWindow(window, TRUE);
    }
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND window, LPARAM self) {
    auto* scope = reinterpret_cast<OtherWindowsDisabled*>(self);
    // Only the visible, enabled windows of this thread other than the modal one are disabled and
    // recorded, so the destructor re-enables exactly those. Returning TRUE continues the
    // enumeration.
    if (window != scope->modal_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      scope->disabled_.push_back(window);
    }
    return TRUE;
  }

  HWND modal_;
  std::vector<HWND> disabled_;
};

class Win32WindowSystem final : public WindowSystem {
 public:
  const char* Name() const override { return "win32"; }

  Size ScreenSize() const override {
    return {win32ui::SystemMetric(SM_CXSCREEN), win32ui::SystemMetric(SM_CYSCREEN)};
  }

  int SystemMetric(int index) const override { return win32ui::SystemMetric(index); }

  std::unique_ptr<NativeDialog> CreateDialogWindow(const res::DialogTemplate& dialog,
                                                   const res::ResourceModule& module,
                                                   DialogHost& host) override {
    return win32ui::Win32Dialog::Create(dialog, module, host);
  }

  void RunModal(NativeDialog& dialog, const std::function<bool()>& ended) override {
    HWND window = static_cast<win32ui::Win32Dialog&>(dialog).Handle();
    OtherWindowsDisabled others(window);
    MSG message;
    // ended is tested once per handled message. It must turn true while a message is handled;
    // otherwise the loop waits for the next message.
    while (!ended()) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == 0) {
        // A quit request belongs to the loop outside this one.
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      // A negative result is an error from GetMessageW and ends the loop.
      if (got < 0) return;
      // IsDialogMessageW gives the modal dialog its Tab, Enter and Escape handling; other messages
      // are translated and dispatched.
      if (!IsDialogMessageW(window, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }

  void RunMessageBox(NativeDialog* owner, const std::string& text, const std::string& caption,
                     MessageBoxAnswer& answer) override {
    HWND ownerWindow = owner ? owner->SystemHandle() : nullptr;
    // Without an owner the box is modal for the whole program.
    UINT type = answer.Type() | (ownerWindow ? 0 : MB_TASKMODAL);
    int result = MessageBoxW(ownerWindow, Wide(text).c_str(), Wide(caption).c_str(), type);
    // A result of 0 means the box failed, and no answer is reported.
    if (result != 0) answer.OnButton(result);
  }

  void Flush() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
  }
};

}  // namespace

std::unique_ptr<WindowSystem> MakeWin32WindowSystem() { return std::make_unique<Win32WindowSystem>(); }

}  // namespace corvane::ui
