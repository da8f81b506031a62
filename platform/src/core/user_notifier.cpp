/*
 * Sends messages for the user to the installed notifier, which a scope sets and then restores, or
 * else prints "caption: text" to stderr with a null read as empty.
 */
#include <cstdio>

#include "platform/services.h"

namespace corvane::platform {
namespace {
UserNotifier notifier = nullptr;
}

ScopedUserNotifier::ScopedUserNotifier(UserNotifier installed) : saved_(notifier) {
  notifier = installed;
}

ScopedUserNotifier::~ScopedUserNotifier() { notifier = saved_; }

void NotifyUser(HWND owner, const char* text, const char* caption) {
  if (notifier) {
    notifier(owner, text, caption);
  } else {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  }
}

}  // namespace corvane::platform
