/*
 * Holds the current window system; each ScopedWindowSystem sets it and restores the previous one
 * when destroyed, so scopes nest.
 */
#include "framework/window_system.h"

namespace corvane::ui {
namespace {
WindowSystem* current = nullptr;
}

WindowSystem* CurrentWindowSystem() { return current; }

ScopedWindowSystem::ScopedWindowSystem(WindowSystem& windowSystem) : saved_(current) {
  current = &windowSystem;
}

ScopedWindowSystem::~ScopedWindowSystem() { current = saved_; }

}  // namespace corvane::ui
