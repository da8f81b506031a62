/*
 * Holds one process-wide flag saying that dialogs are drawn in the terminal. The flag is set for a
 * scope and restored when the scope ends, so scopes nest. A single pending action is kept to run
 * once the terminal is free, and a newly queued action replaces one still waiting.
 */
#include <functional>
#include <utility>

#include "platform/services.h"

namespace corvane::platform {
namespace {
bool windowsInTerminal = false;
std::function<void()> waitingForTheTerminal;
}  // namespace

ScopedWindowsInTerminal::ScopedWindowsInTerminal(bool inTerminal) : saved_(windowsInTerminal) {
  windowsInTerminal = inTerminal;
}

ScopedWindowsInTerminal::~ScopedWindowsInTerminal() { windowsInTerminal = saved_; }

bool WindowsAreInTerminal() { return windowsInTerminal; }

void RunOnceTheTerminalIsFree(std::function<void()> run) { waitingForTheTerminal = std::move(run); }

void RunWhatWaitsForTheTerminal() {
  // Moved out and cleared before it runs, so the action can queue another for the next call, and a
  // second call runs nothing.
  std::function<void()> run = std::move(waitingForTheTerminal);
  waitingForTheTerminal = nullptr;
  if (run) run();
}

}  // namespace corvane::platform
