// One dialog as a real Win32 dialog window, made from the in-memory template.
// The system gives it its controls, font, keyboard navigation and default
// button; what the user does is reported to the framework's DialogHost,
// which decides what it means.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "framework/window_system.h"

namespace corvane::win32ui {

class Win32Dialog final : public ui::NativeDialog {
 public:
  // Null when the system makes no window of the template.
  static std::unique_ptr<Win32Dialog> Create(const res::DialogTemplate& dialog,
                                             const res::ResourceModule& module,
                                             ui::DialogHost& host);
  ~Win32Dialog() override;

  HWND Handle() const { return window_; }

  ui::Size FrameSize() const override;
  void MoveTo(int x, int y) override;
  void SetOwner(NativeDialog* owner) override;
  HWND SystemHandle() const override { return window_; }
  void Show() override;
  std::string ControlText(int controlId) const override;
  void SetControlText(int controlId, const std::string& text) override;
  void LimitText(int controlId, int maxChars) override;
  void SetFocus(int controlId) override;
  void SetIcon(ui::IconSize which, const res::Image* icon) override;
  bool IsIconic() const override;
  RECT ClientRect() const override;
  void PaintDefault() override;
  void EraseIconBackground() override;
  void DrawIcon(int x, int y, const res::Image& icon) override;

 private:
  Win32Dialog(const res::DialogTemplate& dialog, const res::ResourceModule& module,
              ui::DialogHost& host)
      : template_(dialog), module_(module), host_(host) {}

  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowPictures();
  void Paint();
  HICON IconFor(const res::Image& image);

  const res::DialogTemplate& template_;
  const res::ResourceModule& module_;
  ui::DialogHost& host_;
  HWND window_ = nullptr;
  HDC paintDc_ = nullptr;  // while a WM_PAINT is handled
  std::map<const res::Image*, HICON> icons_;
  std::vector<HBITMAP> bitmaps_;
};

}  // namespace corvane::win32ui
