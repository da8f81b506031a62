// The Win32 window system on the system's own user interface (Wine here): the
// resource modules' templates become real dialogs with every control, texts
// go in and out as UTF-8, and the system's dialog keys reach the framework as
// the commands the framework's rules expect.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "launcher/resource_ids.h"
#include "launcher/resources.h"
#include "precheck/resources.h"
#include "framework/win32_window_system.h"

namespace {

using namespace corvane;

class RecordingHost : public ui::DialogHost {
 public:
  void OnButton(int id) override { events.push_back("button " + std::to_string(id)); }
  void OnEnter(int id) override { events.push_back("enter " + std::to_string(id)); }
  void OnEscape() override { events.push_back("escape"); }
  void OnCloseBox() override { events.push_back("close"); }
  void OnHelpKey() override { events.push_back("help"); }
  void OnPaint() override {}
  std::vector<std::string> events;
};

std::string WindowText(HWND window) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  std::string out(512 * 3, '\0');
  out.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr) - 1));
  return out;
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

const char* ExpectedClass(res::ControlKind kind) {
  switch (kind) {
    case res::ControlKind::PushButton: return "Button";
    case res::ControlKind::Edit: return "Edit";
    default: return "Static";
  }
}

class Win32WindowSystemTest : public ::testing::Test {
 protected:
  std::unique_ptr<ui::WindowSystem> windows = ui::MakeWin32WindowSystem();
};

// Every dialog of both programs: caption, hidden until shown, each control in
// template order with its class, text and place, pictures with their bitmap.
TEST_F(Win32WindowSystemTest, EveryTemplateOfBothProgramsBecomesASystemDialog) {
  for (const res::ResourceModule* module : {&LauncherResources(), &PrecheckResources()}) {
    for (const res::DialogTemplate& dialog : module->dialogs) {
      SCOPED_TRACE(module->name + " dialog " + std::to_string(dialog.id));
      RecordingHost host;
      std::unique_ptr<ui::NativeDialog> native = windows->CreateDialogWindow(dialog, *module, host);
      ASSERT_TRUE(native);
      HWND window = native->SystemHandle();
      ASSERT_TRUE(IsWindow(window));
      EXPECT_EQ(WindowText(window), dialog.caption);
      EXPECT_FALSE(IsWindowVisible(window)) << "shown before the framework shows it";
      HWND child = GetWindow(window, GW_CHILD);
      for (const res::ControlTemplate& control : dialog.controls) {
        ASSERT_TRUE(child) << "control " << control.id << " missing";
        // A classic template holds 16-bit control ids (IDC_STATIC comes back as 0xFFFF).
        EXPECT_EQ(GetDlgCtrlID(child), dialog.extended ? control.id : static_cast<WORD>(control.id));
        EXPECT_EQ(ClassOf(child), ExpectedClass(control.kind));
        if (control.kind == res::ControlKind::Picture) {
          EXPECT_TRUE(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0)) << "picture without its bitmap";
        } else {
          EXPECT_EQ(WindowText(child), control.text);
        }
        RECT expected{control.x, control.y, control.x + control.cx, control.y + control.cy};
        MapDialogRect(window, &expected);
        RECT actual;
        GetWindowRect(child, &actual);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        child = GetWindow(child, GW_HWNDNEXT);
      }
    }
  }
}

// Texts are UTF-8 on the framework's side and survive the system's UTF-16.
TEST_F(Win32WindowSystemTest, ControlTextsGoInAndOutAsUtf8) {
  const res::DialogTemplate& dialog = *LauncherResources().FindDialog(IDD_DEVICE_URL);
  RecordingHost host;
  auto native = windows->CreateDialogWindow(dialog, LauncherResources(), host);
  ASSERT_TRUE(native);
  const int field = IDC_DEVICE_URL;
  for (const std::string text : {"", "http://10.0.0.9/", "http://10.0.0.9/Gerät/€/\xF0\x9F\x93\xA1"}) {
    native->SetControlText(field, text);
    EXPECT_EQ(native->ControlText(field), text);
  }
  native->LimitText(field, 5);
  EXPECT_EQ(SendDlgItemMessageW(native->SystemHandle(), field, EM_GETLIMITTEXT, 0, 0), 5);
}

// The system's dialog manager: Enter gives the default button's command,
// Escape IDCANCEL, the close box WM_CLOSE, a click the button's command.
TEST_F(Win32WindowSystemTest, TheSystemsDialogKeysReachTheFrameworkAsCommands) {
  const res::DialogTemplate& dialog = *LauncherResources().FindDialog(IDD_LAUNCHER_DIALOG);
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    std::string event;
  };
  const std::vector<Case> cases = {
      {"Enter", [](HWND w) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); }, "button 1"},
      {"Escape", [](HWND w) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); }, "button 2"},
      {"close box", [](HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, "close"},
      {"click", [](HWND w) { PostMessageW(GetDlgItem(w, IDC_URL_BUTTON), BM_CLICK, 0, 0); },
       "button " + std::to_string(IDC_URL_BUTTON)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHost host;
    auto native = windows->CreateDialogWindow(dialog, LauncherResources(), host);
    ASSERT_TRUE(native);
    native->Show();
    native->SetFocus(IDOK);
    SetForegroundWindow(native->SystemHandle());
    c.act(native->SystemHandle());
    windows->RunModal(*native, [&] { return !host.events.empty(); });
    EXPECT_EQ(host.events, std::vector<std::string>{c.event});
  }
}

}  // namespace
