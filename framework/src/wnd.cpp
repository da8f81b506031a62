/*
 * CWnd sits on a native dialog and answers the window calls by forwarding them to it, or quietly
 * does nothing when no native dialog is attached. A process-wide map from handle to CWnd lets
 * FromHandle find the object; AttachNative adds the entry and DetachNative removes it, and the
 * destructor always detaches. Messages go through WindowProc, which runs a message-map handler or
 * falls back to DefWindowProc. DefWindowProc turns paint and icon messages into native calls.
 */
#include "framework/wnd.h"

#include <map>

#include "framework/app.h"
#include "framework/message_box.h"
#include "framework/window_system.h"
#include "handles.h"

namespace {
// The window object behind each handle. A handle is the system's own window
// where the window system has one, otherwise a name the framework makes.
std::map<HWND, CWnd*>& WindowsByHandle() {
  static std::map<HWND, CWnd*> windows;
  return windows;
}
}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() { DetachNative(); }

CWnd* CWnd::FromHandle(HWND hWnd) {
  auto found = WindowsByHandle().find(hWnd);
  return found != WindowsByHandle().end() ? found->second : nullptr;
}

void CWnd::AttachNative(std::unique_ptr<corvane::ui::NativeDialog> native) {
  // Detaching first takes any earlier handle out of the map before the new one is entered.
  DetachNative();
  native_ = std::move(native);
  m_hWnd = native_->SystemHandle();
  // With no system handle, the native object's address serves as the handle, so FromHandle still
  // finds this window while that object lives.
  if (!m_hWnd) m_hWnd = reinterpret_cast<HWND>(native_.get());
  WindowsByHandle()[m_hWnd] = this;
}

void CWnd::DetachNative() {
  if (m_hWnd) WindowsByHandle().erase(m_hWnd);
  native_.reset();
  m_hWnd = nullptr;
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
  // A null string sets empty text.
  if (native_) native_->SetControlText(nID, lpszString ? lpszString : "");
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // With no native dialog the text is empty and the length returned is 0.
  rString = native_ ? native_->ControlText(nID).c_str() : "";
  return rString.GetLength();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!native_) return 0;
  if (message == EM_LIMITTEXT) {
    // Zero means "as much as the control can hold".
    const bool limited = wParam > 0 && wParam < static_cast<WPARAM>(corvane::ui::kNoEditLimit);
    native_->LimitText(nID, limited ? static_cast<int>(wParam) : corvane::ui::kNoEditLimit);
  }
  // Every message, EM_LIMITTEXT included, returns 0, and any other message is ignored.
  return 0;
}

BOOL CWnd::IsIconic() const { return native_ && native_->IsIconic() ? TRUE : FALSE; }

void CWnd::GetClientRect(LPRECT lpRect) const {
  if (!lpRect) return;
  *lpRect = native_ ? native_->ClientRect() : RECT{0, 0, 0, 0};
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  if (!lpszCaption) {
    CWinApp* app = AfxGetApp();
    // A missing caption falls back to the application's name, or to empty text without one.
    lpszCaption = app && app->m_pszAppName ? app->m_pszAppName : "";
  }
  return corvane::ui::ShowMessageBox(native_.get(), lpszText ? lpszText : "", lpszCaption, nType);
}

BOOL CWnd::DestroyWindow() {
  if (!native_) return FALSE;
  DetachNative();
  return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The previous message is saved and put back afterwards, so a handler that sends another message
  // still gets its own message from Default().
  CurrentMessage saved = current_;
  current_ = {message, wParam, lParam};
  LRESULT result = 0;
  // WM_COMMAND never runs the entry found here and always goes to DefWindowProc.
  if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0); entry && message != WM_COMMAND) {
    result = CallHandler(*entry);
  } else {
    result = DefWindowProc(message, wParam, lParam);
  }
  current_ = saved;
  return result;
}

LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!native_) return 0;
  switch (message) {
    case WM_PAINT:
      native_->PaintDefault();
      return 0;
    case WM_ICONERASEBKGND:
      native_->EraseIconBackground();
      // Returning 1 reports the icon background as erased.
      return 1;
    case WM_SETICON: {
      auto icon = reinterpret_cast<HICON>(lParam);
      // Only ICON_BIG picks the big icon and any other wParam the small one; a null icon clears
      // it.
      native_->SetIcon(wParam == ICON_BIG ? corvane::ui::IconSize::Big : corvane::ui::IconSize::Small,
                       icon ? &corvane::framework::IconOf(icon)->image : nullptr);
      return 0;
    }
    default:
      return 0;
  }
}
