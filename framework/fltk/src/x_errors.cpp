#include "x_errors.h"

#include <atomic>
#include <cstdio>

namespace corvane::ui::fltkws {
namespace {

Display* ourDisplay = nullptr;

// Each error is one line, up to a limit, so a window manager that keeps
// vanishing cannot flood the desktop's log.
constexpr int kMostReported = 8;
std::atomic<int> reported{0};

int ReportXError(Display* display, XErrorEvent* error) {
  if (display != ourDisplay || reported.fetch_add(1) >= kMostReported) return 0;
  char what[128] = "";
  XGetErrorText(display, error->error_code, what, sizeof what);
  char request[128] = "";
  char number[32];
  std::snprintf(number, sizeof number, "%d", error->request_code);
  XGetErrorDatabaseText(display, "XRequest", number, number, request, sizeof request);
  std::fprintf(stderr, "X error ignored: %s (request %s, resource 0x%lx)\n", what, request,
               error->resourceid);
  return 0;
}

}  // namespace

void KeepXErrorsFromEndingTheProgram(Display* display) {
  ourDisplay = display;
  XSetErrorHandler(&ReportXError);
}

}  // namespace corvane::ui::fltkws
