// The help viewer: the system's declaration, the programs' calls routed to the
// platform layer's forwarder.
#pragma once
#include "win32/types.h"

#define WinHelpA platform_WinHelpA

BOOL WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
