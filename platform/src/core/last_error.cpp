// The calling thread's last error code, as the kernel keeps it per thread.
#include "win32/types.h"

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }
