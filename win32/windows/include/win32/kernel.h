// Kernel services: current directory, private profile files, program start,
// thread locale. The system declares them; the programs' calls go to the
// platform layer's forwarders (the system's implementation unless a test has
// installed a fake), so the names are routed to those.
#pragma once
#include "win32/types.h"

#define GetCurrentDirectoryA platform_GetCurrentDirectoryA
#define GetPrivateProfileStringA platform_GetPrivateProfileStringA
#define WritePrivateProfileStringA platform_WritePrivateProfileStringA
#define WinExec platform_WinExec
#define GetThreadLocale platform_GetThreadLocale

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                LPCSTR lpFileName);
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
LCID GetThreadLocale();
