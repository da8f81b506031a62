// The failure dialog's Help button on the system's own help (Wine's here), in
// a real system dialog: WinHelpA gets the dialog's window, install.hlp,
// HELP_CONTEXT and the topic; the system's help viewer, which finds no
// install.hlp, says so in a window of its own process; the failure dialog
// stays open through two presses and OK ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/win32_window_system.h"
#include "launcher/connect_failed_dlg.h"
#include "launcher/resource_ids.h"
#include "launcher/resources.h"
#include "platform/services.h"

namespace {

using namespace corvane;
using namespace std::chrono_literals;

// Records each call, then hands it to the system's help.
class RecordingHelp : public platform::Help {
 public:
  explicit RecordingHelp(platform::Help& system) : system_(system) {}
  struct Call {
    HWND owner;
    std::string file;
    UINT command;
    ULONG_PTR data;
  };
  BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, ULONG_PTR data) override {
    calls.push_back({owner, helpFile ? helpFile : "", command, data});
    return system_.WinHelp(owner, helpFile, command, data);
  }
  std::vector<Call> calls;  // written on the dialog's thread while the user thread waits

 private:
  platform::Help& system_;
};

std::string TextOf(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Waits until `found` gives a window, checking again each time the system
// has had a moment; nothing after `limit`.
std::optional<HWND> WaitFor(const std::function<HWND()>& found, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (HWND window = found()) return window;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

// The failure dialog once the framework has shown it. The system names the
// dialog's window before it makes the controls, and the framework shows it
// only when they are there: a press posted to a window seen earlier can go to
// a button that does not exist yet, and be lost.
HWND ShownFailureDialog() {
  HWND dialog = FindWindowA("#32770", "Corvane");
  return dialog && IsWindowVisible(dialog) && GetDlgItem(dialog, IDC_HELP_BUTTON) ? dialog : nullptr;
}

// A visible top-level window of another process: the help viewer's.
HWND ViewerWindow() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
        reinterpret_cast<Search*>(param)->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void EndProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, process)) {
    TerminateProcess(handle, 1);
    CloseHandle(handle);
  }
}

// The texts of a window's children: a message box's message among them.
std::string ChildTexts(HWND window) {
  std::string texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        *reinterpret_cast<std::string*>(param) += TextOf(child) + "\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

TEST(FailureDialogHelpTest, HelpAsksTheSystemsViewerForTheTopicAndTheDialogStaysOpen) {
  auto windows = ui::MakeWin32WindowSystem();
  ui::ScopedWindowSystem useWindows(*windows);
  res::ScopedModule resources(LauncherResources());
  platform::Help& systemHelp = platform::InForce<platform::Help>();
  RecordingHelp help(systemHelp);
  platform::ScopedService<platform::Help> useHelp(help);

  std::vector<std::string> viewerSaid;
  HWND failureDialog = nullptr;
  std::thread user([&] {
    auto dialog = WaitFor(ShownFailureDialog, 30s);
    if (!dialog) return;  // DoModal failed; the test reports it
    failureDialog = *dialog;
    for (int press = 0; press < 2; ++press) {
      PostMessageA(GetDlgItem(*dialog, IDC_HELP_BUTTON), BM_CLICK, 0, 0);
      auto viewer = WaitFor(ViewerWindow, 60s);
      if (!viewer) break;
      viewerSaid.push_back(TextOf(*viewer) + ": " + ChildTexts(*viewer));
      // The viewer asks whether to look for the file: No. A viewer that
      // stays would keep WinHelpA, and so the dialog, waiting: it is ended.
      PostMessageA(*viewer, WM_COMMAND, IDNO, 0);
      if (!WaitFor([&] { return IsWindowVisible(*viewer) ? nullptr : *viewer; }, 30s)) EndProcessOf(*viewer);
    }
    PostMessageA(GetDlgItem(*dialog, IDOK), BM_CLICK, 0, 0);
  });

  CConnectFailedDlg dlg;
  const INT_PTR result = dlg.DoModal();
  user.join();
  systemHelp.WinHelp(nullptr, "install.hlp", HELP_QUIT, 0);  // the viewer leaves with the test

  EXPECT_EQ(result, IDOK) << "the failure dialog did not stay open until OK";
  ASSERT_EQ(help.calls.size(), 2u);
  for (const auto& call : help.calls) {
    EXPECT_EQ(call.owner, failureDialog);
    EXPECT_EQ(call.file, "install.hlp");
    EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(call.data, 0x80844445u);
  }
  ASSERT_EQ(viewerSaid.size(), 2u) << "the help viewer showed nothing";
  for (const auto& said : viewerSaid) EXPECT_NE(said.find("install.hlp"), std::string::npos) << said;
}

}  // namespace
