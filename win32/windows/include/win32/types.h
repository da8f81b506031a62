// On Windows the Win32 types, constants and structures are the toolchain's
// own (MinGW-w64's <windows.h>); nothing of them is declared here.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The socket layer's header must come before <windows.h>.
#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
