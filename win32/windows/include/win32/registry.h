// Registry access, read only: the system's declarations, the programs' calls
// routed to the platform layer's forwarders.
#pragma once
#include "win32/types.h"

#define RegOpenKeyExA platform_RegOpenKeyExA
#define RegQueryValueExA platform_RegQueryValueExA
#define RegCloseKey platform_RegCloseKey

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   PHKEY phkResult);
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData);
LONG RegCloseKey(HKEY hKey);
