// The system's own functions behind the platform layer on Windows. The
// programs' Win32-named calls are routed to the platform layer's forwarders
// (win32/*.h), which makes those names stand for the forwarders; so this
// header, included first, reaches the system's functions under names of
// their own before the routing exists.
#pragma once
#include "win32/types.h"

#include <iphlpapi.h>
#include <icmpapi.h>
#include <ras.h>

namespace corvane::platform::system_api {

// Each wrapper passes its arguments through unchanged and returns the system's result; the leading
// :: picks the global Win32 function rather than a forwarder of the same name.
inline LONG SystemRegOpen(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  return ::RegOpenKeyExA(root, subKey, options, access, result);
}
// The reserved argument is always null here; `size` goes in as the buffer's byte count and comes
// back as the bytes the value holds or needs.
inline LONG SystemRegQuery(HKEY key, LPCSTR name, LPDWORD type, LPBYTE data, LPDWORD size) {
  return ::RegQueryValueExA(key, name, nullptr, type, data, size);
}
inline LONG SystemRegClose(HKEY key) { return ::RegCloseKey(key); }

// Returns the characters copied to `out` without the terminating null; when the key is absent,
// `defaultValue` is what gets copied.
inline DWORD SystemProfileRead(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD size, LPCSTR path) {
  return ::GetPrivateProfileStringA(section, key, defaultValue, out, size, path);
}
inline BOOL SystemProfileWrite(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path) {
  return ::WritePrivateProfileStringA(section, key, value, path);
}

// WinExec returns more than 31 on success; smaller values are error codes such as
// ERROR_FILE_NOT_FOUND, which StartSetup tests for.
inline UINT SystemWinExec(LPCSTR commandLine, UINT show) { return ::WinExec(commandLine, show); }
// Returns the length copied without the null, the size needed with the null when `buffer` is too
// small, or 0 on failure.
inline DWORD SystemGetCurrentDirectory(DWORD size, LPSTR buffer) {
  return ::GetCurrentDirectoryA(size, buffer);
}
inline LCID SystemGetThreadLocale() { return ::GetThreadLocale(); }
inline BOOL SystemWinHelp(HWND owner, LPCSTR file, UINT command, ULONG_PTR data) {
  return ::WinHelpA(owner, file, command, data);
}

// Returns 0 once dialing has started or finished; with a null notifier RasDialA blocks until the
// connection is made or fails.
inline DWORD SystemRasDial(LPRASDIALEXTENSIONS extensions, LPCSTR phonebook,
                           LPRASDIALPARAMSA params, DWORD notifierType, LPVOID notifier,
                           LPHRASCONN connection) {
  return ::RasDialA(extensions, phonebook, params, notifierType, notifier, connection);
}
inline DWORD SystemRasStatus(HRASCONN connection, LPRASCONNSTATUSA status) {
  return ::RasGetConnectStatusA(connection, status);
}
inline DWORD SystemRasHangUp(HRASCONN connection) { return ::RasHangUpA(connection); }

inline int SystemWsaStartup(WORD version, LPWSADATA data) { return ::WSAStartup(version, data); }
inline HANDLE SystemIcmpCreate() { return ::IcmpCreateFile(); }
// Returns the number of replies stored in `reply`, or 0 when none arrived before the timeout or
// the call failed.
inline DWORD SystemIcmpSend(HANDLE handle, IPAddr destination, LPVOID data, WORD size,
                            PIP_OPTION_INFORMATION options, LPVOID reply, DWORD replySize,
                            DWORD timeoutMs) {
  return ::IcmpSendEcho(handle, destination, data, size, options, reply, replySize, timeoutMs);
}
inline BOOL SystemIcmpClose(HANDLE handle) { return ::IcmpCloseHandle(handle); }

}  // namespace corvane::platform::system_api

#include "real_services.h"
