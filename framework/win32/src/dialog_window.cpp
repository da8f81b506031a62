/*
 * Wraps one system dialog window, made from the serialised template, and routes its messages to
 * the framework's DialogHost. Create builds the object first and passes its address through
 * CreateDialogIndirectParamW. Procedure stores that address in DWLP_USER at WM_INITDIALOG and
 * forwards later messages to OnMessage. Host drawing reaches the window only between BeginPaint
 * and EndPaint, through paintDc_. The object owns the icons and bitmaps it makes and releases them
 * after destroying the window.
 */
#include "system_user_calls.h"
// (first: see there)
#include "dialog_window.h"

#include <cstring>
#include <optional>
#include <string>

#include "dialog_template_image.h"
#include "pictures.h"

namespace corvane::win32ui {
namespace {

std::wstring Wide(const std::string& utf8) {
  std::u16string text = Utf16FromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

// The first call measures the UTF-8 length and the second fills the buffer. The input count
// excludes a terminator, so the output has none either.
std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

}  // namespace

std::unique_ptr<Win32Dialog> Win32Dialog::Create(const res::DialogTemplate& dialog,
                                                 const res::ResourceModule& module,
                                                 ui::DialogHost& host) {
  std::unique_ptr<Win32Dialog> made(new Win32Dialog(dialog, module, host));
  std::vector<std::uint16_t> image = DialogTemplateImage(dialog);
  // The system wants the template DWORD-aligned.
  std::vector<std::uint32_t> aligned((image.size() + 1) / 2);
  std::memcpy(aligned.data(), image.data(), image.size() * sizeof image[0]);
  HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), nullptr,
                                           &Win32Dialog::Procedure, reinterpret_cast<LPARAM>(made.get()));
  if (!window) return nullptr;
  return made;
}

Win32Dialog::~Win32Dialog() {
  if (window_) {
    // The pointer is cleared first, so messages sent during destruction find none and Procedure
    // answers them with FALSE.
    SetWindowLongPtrW(window_, DWLP_USER, 0);
    DestroyWindow(window_);
  }
  for (auto& [image, icon] : icons_) DestroyIcon(icon);
  for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
}

INT_PTR CALLBACK Win32Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<Win32Dialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    dialog->window_ = window;
  }
  // Messages that arrive before WM_INITDIALOG find no pointer yet and get FALSE.
  auto* dialog = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  return dialog ? dialog->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR Win32Dialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ShowPictures();
      return FALSE;  // the framework sets the focus
    case WM_COMMAND:
      // Buttons, and the dialog manager's Enter and Escape (the default
      // button's id, IDCANCEL): the framework's commands.
      if (HIWORD(wParam) == BN_CLICKED) {
        host_.OnButton(LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      host_.OnCloseBox();
      return TRUE;
    case WM_HELP:
      host_.OnHelpKey();
      return TRUE;
    case WM_PAINT:
      Paint();
      return TRUE;
    default:
      return FALSE;
  }
}

void Win32Dialog::Paint() {
  PAINTSTRUCT paint;
  // paintDc_ is set only while the host's OnPaint runs; EraseIconBackground and DrawIcon do
  // nothing outside that span.
  paintDc_ = BeginPaint(window_, &paint);
  host_.OnPaint();
  EndPaint(window_, &paint);
  paintDc_ = nullptr;
}

// Picture controls show their bitmap at the size the template gives them.
void Win32Dialog::ShowPictures() {
  // Pairs the nth child window with the nth template control, as the system creates children in
  // template order. The walk stops when the children run out.
  HWND child = GetWindow(window_, GW_CHILD);
  for (const res::ControlTemplate& control : template_.controls) {
    if (!child) break;
    if (control.kind == res::ControlKind::Picture) {
      const res::Picture* picture = module_.FindBitmap(control.imageId);
      std::optional<res::Image> image = picture ? res::DecodeBmp(picture->bytes, picture->size) : std::nullopt;
      RECT area{0, 0, control.cx, control.cy};
      // Converts the control's size from dialog units to pixels, so the bitmap is scaled to its
      // on-screen size.
      MapDialogRect(window_, &area);
      if (HBITMAP bitmap = image ? SystemBitmap(*image, area.right, area.bottom) : nullptr) {
        // Kept so the destructor deletes it.
        bitmaps_.push_back(bitmap);
        SendMessageW(child, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
      }
    }
    child = GetWindow(child, GW_HWNDNEXT);
  }
}

ui::Size Win32Dialog::FrameSize() const {
  RECT frame{};
  GetWindowRect(window_, &frame);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void Win32Dialog::MoveTo(int x, int y) {
  SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Dialog::SetOwner(NativeDialog* owner) {
  auto* ownerDialog = dynamic_cast<Win32Dialog*>(owner);
  // An owner that is not a Win32Dialog, or no owner at all, clears the owner.
  SetWindowLongPtrW(window_, GWLP_HWNDPARENT,
                    reinterpret_cast<LONG_PTR>(ownerDialog ? ownerDialog->window_ : nullptr));
}

void Win32Dialog::Show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

std::string Win32Dialog::ControlText(int controlId) const {
  HWND control = GetDlgItem(window_, controlId);
  if (!control) return {};
  // One character beyond the length leaves room for the terminator; the string is then cut to the
  // count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

void Win32Dialog::SetControlText(int controlId, const std::string& text) {
  SetDlgItemTextW(window_, controlId, Wide(text).c_str());
}

void Win32Dialog::LimitText(int controlId, int maxChars) {
  SendDlgItemMessageW(window_, controlId, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
}

void Win32Dialog::SetFocus(int controlId) {
  if (HWND control = GetDlgItem(window_, controlId)) {
    // Using WM_NEXTDLGCTL with a handle, instead of setting focus directly, lets the dialog
    // manager update the default button as well.
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  }
}

HICON Win32Dialog::IconFor(const res::Image& image) {
  if (auto found = icons_.find(&image); found != icons_.end()) return found->second;
  HICON icon = SystemIcon(image);
  // Only icons that were made are cached, keyed by the image's address, so a refusal is tried
  // again on the next call.
  if (icon) icons_[&image] = icon;
  return icon;
}

void Win32Dialog::SetIcon(ui::IconSize which, const res::Image* icon) {
  SendMessageW(window_, WM_SETICON, which == ui::IconSize::Big ? ICON_BIG : ICON_SMALL,
               reinterpret_cast<LPARAM>(icon ? IconFor(*icon) : nullptr));
}

bool Win32Dialog::IsIconic() const { return WindowIsIconic(window_); }

RECT Win32Dialog::ClientRect() const {
  return ClientArea(window_);
}

// BeginPaint has erased the background; the controls draw themselves.
void Win32Dialog::PaintDefault() {}

void Win32Dialog::EraseIconBackground() {
  if (!paintDc_) return;
  RECT client = ClientRect();
  FillRect(paintDc_, &client, GetSysColorBrush(COLOR_BTNFACE));
}

void Win32Dialog::DrawIcon(int x, int y, const res::Image& icon) {
  if (HICON system = paintDc_ ? IconFor(icon) : nullptr) DrawSystemIcon(paintDc_, x, y, system);
}

}  // namespace corvane::win32ui
