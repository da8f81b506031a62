// Opens the terminal session through the curses module. The module is
// loaded on the first call and stays for the life of the process: the
// session it opens ends the curses screen from an exit handler of its own.
#include <dlfcn.h>

#include <string>

#include "curses_module.h"
#include "install_layout/install_layout.h"
#include "session.h"

namespace corvane::ui::terminal {
namespace {

OpenCursesSession LoadCursesModule(std::string& whyNot) {
  static OpenCursesSession open = nullptr;
  static std::string failure;
  if (open || !failure.empty()) {
    whyNot = failure;
    return open;
  }
  const std::string file = layout::InstalledPath(layout::InstallDir::Modules, kCursesModuleFile);
  if (file.empty()) {
    failure = "the terminal support cannot be found: the program's own file is unknown";
  } else if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    open = reinterpret_cast<OpenCursesSession>(dlsym(module, kOpenCursesSessionSymbol));
    if (!open) failure = "the terminal support " + file + " is damaged: it has no " + kOpenCursesSessionSymbol;
  } else {
    const char* error = dlerror();
    failure = "the terminal support could not be loaded: " + std::string(error ? error : file);
  }
  whyNot = failure;
  return open;
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Open(std::string& whyNot) {
  OpenCursesSession open = LoadCursesModule(whyNot);
  if (!open) return nullptr;
  return std::unique_ptr<TerminalSession>(open(whyNot));
}

}  // namespace corvane::ui::terminal
