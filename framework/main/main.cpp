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
// both are put back before the window system goes away. A program that could
// not enter its working folder (`folderProblem`) says why in a message box as
// well (a menu start has no terminal to read) and ends instead.
int Run(CWinApp& app, const std::string& program, const std::string& name,
        const std::string& folderProblem, corvane::ui::WindowSystem& windows) {
  const corvane::ui::ScopedWindowSystem windowsInForce(windows);
  const corvane::platform::ScopedUserNotifier notifierInForce(&ShowUserNotice);
  const corvane::platform::ScopedWindowsInTerminal windowsPlace(std::string(windows.Name()) == "terminal");
  if (!folderProblem.empty()) {
    MessageBoxA(nullptr, folderProblem.c_str(), name.c_str(), MB_OK);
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
  // The folder comes first: whatever the windows, the settings are in place.
  std::string folderProblem = corvane::framework::EnterStartFolder();
  if (!folderProblem.empty()) {
    folderProblem = "cannot use its folder: " + folderProblem;
    std::fprintf(stderr, "%s: %s\n", name.c_str(), folderProblem.c_str());
  }
  std::string whyNot;
  std::unique_ptr<corvane::ui::WindowSystem> windows = corvane::ui::ChooseWindowSystem(whyNot);
  if (!windows) {
    std::fprintf(stderr, "%s: cannot show its windows: %s\n", name.c_str(), whyNot.c_str());
    return 2;
  }
  const int status = Run(*app, program, name, folderProblem, *windows);
  // The terminal is given back with the windows; a text browser left for it
  // runs now, in the foreground, and the program ends when it does.
  windows.reset();
  corvane::platform::RunWhatWaitsForTheTerminal();
  return status;
}
