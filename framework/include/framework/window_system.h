// What a window system does for the framework: native windows made from a
// dialog template, a loop until a dialog ends, text in and out of controls,
// message boxes. Everything a dialog *means* (which button ends it, what
// Escape does, where it is placed) is decided once, in the framework.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/image.h"
#include "framework/resources.h"
#include "framework/size.h"
#include "win32/user.h"

namespace corvane::ui {

// The framework's side of one dialog window; the window system reports the
// user's acts to it.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void OnButton(int controlId) = 0;        // a push button was pressed
  virtual void OnEnter(int focusedControlId) = 0;  // Enter (the framework picks the button)
  virtual void OnEscape() = 0;
  virtual void OnCloseBox() = 0;  // offered only where the template has WS_SYSMENU
  virtual void OnHelpKey() = 0;   // F1
  virtual void OnPaint() = 0;     // the window needs drawing: WM_PAINT
};

class MessageBoxAnswer;

enum class IconSize { Small, Big };

// An edit field's limit when it has none: the most an edit control holds.
// The framework turns EM_LIMITTEXT's 0 into this, so a window system's
// LimitText always gets a count of at least 1.
constexpr int kNoEditLimit = 0x7FFFFFFE;

class NativeDialog {
 public:
  virtual ~NativeDialog() = default;  // destroys the native window
  virtual Size FrameSize() const = 0;  // pixels (cells for a terminal), for centring
  virtual void MoveTo(int x, int y) = 0;
  // The window this one belongs to (stays above it, takes its input while
  // modal); set before the first Show. Only real windows have a use for it.
  virtual void SetOwner(NativeDialog* /*owner*/) {}
  // The system's own window, where the window system makes one (Windows);
  // null elsewhere, and the framework names the window itself.
  virtual HWND SystemHandle() const { return nullptr; }
  virtual void Show() = 0;  // on screen and fully drawn when this returns
  virtual std::string ControlText(int controlId) const = 0;
  virtual void SetControlText(int controlId, const std::string& text) = 0;
  virtual void LimitText(int controlId, int maxChars) = 0;  // edit fields; maxChars >= 1
  virtual void SetFocus(int controlId) = 0;
  virtual void SetIcon(IconSize which, const res::Image* icon) = 0;  // nullptr: none
  virtual bool IsIconic() const = 0;
  virtual RECT ClientRect() const = 0;
  // Painting, valid only while the host's OnPaint runs.
  virtual void PaintDefault() = 0;
  virtual void EraseIconBackground() = 0;
  virtual void DrawIcon(int x, int y, const res::Image& icon) = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual const char* Name() const = 0;
  virtual Size ScreenSize() const = 0;
  virtual int SystemMetric(int index) const = 0;  // SM_CXICON and the like
  // A native window for the template, not yet shown. The host outlives it.
  virtual std::unique_ptr<NativeDialog> CreateDialogWindow(const res::DialogTemplate& dialog,
                                                           const res::ResourceModule& module,
                                                           DialogHost& host) = 0;
  // Dispatches the user's input until `ended` is true. Other windows that are
  // open (modeless ones) stay drawn and receive no input.
  virtual void RunModal(NativeDialog& dialog, const std::function<bool()>& ended) = 0;
  // A modal message box with the answer's buttons, no icon, until the
  // answer has a result (or the box could not be shown: no result). `owner`
  // may be null.
  virtual void RunMessageBox(NativeDialog* owner, const std::string& text,
                             const std::string& caption, MessageBoxAnswer& answer) = 0;
  // Draws what is pending without dispatching input, so windows stay drawn
  // while the program is busy.
  virtual void Flush() = 0;
};

// The window system the framework runs on: installed by the framework's main
// for the program's run, or by a test for a scope.
WindowSystem* CurrentWindowSystem();

// Makes `windowSystem` the current one for the lifetime of this object, then
// puts back the one that was current before.
class ScopedWindowSystem {
 public:
  explicit ScopedWindowSystem(WindowSystem& windowSystem);
  ~ScopedWindowSystem();
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

 private:
  WindowSystem* saved_;
};

// Dialog units to pixels, as Windows converts them: base units from the
// dialog font (average width of "A..Za..z", font height).
struct BaseUnits {
  int x;  // average character width in pixels
  int y;  // character height in pixels
  int ToPixelsX(int dialogUnits) const { return (dialogUnits * x + 2) / 4; }  // MulDiv rounding
  int ToPixelsY(int dialogUnits) const { return (dialogUnits * y + 4) / 8; }
};

}  // namespace corvane::ui
