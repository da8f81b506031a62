// The user-interface services by their Win32 names, on the window system in force.
#include <map>

#include "framework/app.h"
#include "framework/message_box.h"
#include "framework/resources.h"
#include "framework/window_system.h"
#include "framework/wnd.h"
#include "handles.h"
#include "win32/user.h"

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // Handles not in CWnd's table give a box without an owner.
  CWnd* owner = CWnd::FromHandle(hWnd);
  // Windows titles a box without a caption "Error".
  return corvane::ui::ShowMessageBox(owner ? owner->Native() : nullptr, lpText ? lpText : "",
                                     lpCaption ? lpCaption : "Error", uType);
}

HICON LoadIconA(HINSTANCE, LPCSTR lpIconName) {
  // Icons are loaded once and live as long as the process, as shared icons do.
  static std::map<const corvane::res::Picture*, corvane::framework::Icon> loaded;
  const corvane::res::ResourceModule* module = corvane::res::CurrentModule();
  // The name is an integer id carried in the pointer value, not a string.
  auto id = static_cast<int>(reinterpret_cast<ULONG_PTR>(lpIconName));
  const corvane::res::Picture* picture = module ? module->FindIcon(id) : nullptr;
  if (!picture) return nullptr;
  // The same picture returns the same handle; map nodes do not move, so handles stay valid.
  if (auto found = loaded.find(picture); found != loaded.end())
    return corvane::framework::IconHandle(&found->second);
  std::optional<corvane::res::Image> image = corvane::res::DecodeIco(picture->bytes, picture->size);
  // A failed decode is not cached, so a later call decodes again.
  if (!image) return nullptr;
  return corvane::framework::IconHandle(
      &loaded.emplace(picture, corvane::framework::Icon{std::move(*image)}).first->second);
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandle(hWnd);
  // Unknown handles get 0.
  return wnd ? wnd->WindowProc(Msg, wParam, lParam) : 0;
}

BOOL IsIconic(HWND hWnd) {
  CWnd* wnd = CWnd::FromHandle(hWnd);
  return wnd ? wnd->IsIconic() : FALSE;
}

int GetSystemMetrics(int nIndex) {
  corvane::ui::WindowSystem* ws = corvane::ui::CurrentWindowSystem();
  if (ws) return ws->SystemMetric(nIndex);
  // Without a window system, only the icon metrics keep a value, 32 pixels.
  return nIndex == SM_CXICON || nIndex == SM_CYICON ? 32 : 0;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  CWnd* wnd = CWnd::FromHandle(hWnd);
  if (!wnd || !lpRect) return FALSE;
  wnd->GetClientRect(lpRect);
  return TRUE;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  CWnd* painted = corvane::framework::PaintedWindow(hDC);
  // The device context names the painted window; a window without a native one draws nothing.
  if (!painted || !hIcon || !painted->Native()) return FALSE;
  painted->Native()->DrawIcon(X, Y, corvane::framework::IconOf(hIcon)->image);
  return TRUE;
}
