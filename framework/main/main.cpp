// The framework's entry point, as WinMain was the original framework's: it
// finds the one application object, picks a window system, runs InitInstance
// once, then ExitInstance, and ends the process.
#include <cstdio>
#include <string>

#include "framework/app.h"
#include "platform/services.h"
#include "program_path.h"
#include "standard_options.h"
#include "start_folder.h"
#include "window_system_choice.h"
#include "win32/user.h"

namespace {

// Platform services that must tell the user something show it in a message box.
void ShowUserNotice(HWND owner, const char* text, const char* caption) {
  MessageBoxA(owner, text, caption, MB_OK);
}

// Runs the application with `windows` and the message-box notifier in force;
// both are put back before the window system goes away.
// A program that cannot enter its working folder says why, in the terminal
// and in a message box (a menu start has no terminal to read), and ends.
int Run(CWinApp& app, const std::string& program, const std::string& name,
        corvane::ui::WindowSystem& windows) {
  const corvane::ui::ScopedWindowSystem windowsInForce(windows);
  const corvane::platform::ScopedUserNotifier notifierInForce(&ShowUserNotice);
  if (const std::string whyNot = corvane::framework::EnterStartFolder(); !whyNot.empty()) {
    const std::string text = "cannot use its folder: " + whyNot;
    std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
    MessageBoxA(nullptr, text.c_str(), name.c_str(), MB_OK);
    return 2;
  }
  corvane::framework::InitApplicationNames(app, program.c_str());
  return app.InitInstance() ? app.Run() : app.ExitInstance();
}

}  // namespace

int main(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  std::string program = corvane::framework::ProgramPath(argc > 0 ? argv[0] : nullptr);
  std::string name = program.substr(program.find_last_of(corvane::framework::kPathSeparators) + 1);
  if (auto status = corvane::framework::AnswerStandardOptions(argc, argv, {name, CORVANE_VERSION}))
    return *status;
  if (!app) {
    std::fprintf(stderr, "%s: no application object\n", name.c_str());
    return 2;
  }
  std::string whyNot;
  std::unique_ptr<corvane::ui::WindowSystem> windows = corvane::ui::ChooseWindowSystem(whyNot);
  if (!windows) {
    std::fprintf(stderr, "%s: cannot show its windows: %s\n", name.c_str(), whyNot.c_str());
    return 2;
  }
  return Run(*app, program, name, *windows);
}
