// User-interface services by their Win32 names. The system declares them; the
// programs' calls go to the framework, which implements them on the window
// system in force (on Windows that one draws with the system's own calls), so
// the names are routed to the framework's.
#pragma once
#include "win32/types.h"

constexpr UINT ID_HELP = 0xE146;  // 57670, the framework's Help command

#define MessageBoxA framework_MessageBoxA
#define LoadIconA framework_LoadIconA
#define SendMessageA framework_SendMessageA
#define IsIconic framework_IsIconic
#define GetSystemMetrics framework_GetSystemMetrics
#define GetClientRect framework_GetClientRect
#define DrawIcon framework_DrawIcon

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL IsIconic(HWND hWnd);
int GetSystemMetrics(int nIndex);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
