// The Win32-named calls, forwarded to the service implementation in force.
#include "platform/services.h"

using corvane::platform::InForce;
namespace svc = corvane::platform;

// Every entry point asks InForce for its service on each call rather than keeping it, so a
// replacement installed later takes effect on the next call. Results pass back unchanged.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  return InForce<svc::CurrentDirectory>().Get(nBufferLength, lpBuffer);
}

// The arguments go to the ProfileFiles service in the Win32 order.
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  return InForce<svc::ProfileFiles>().GetString(lpAppName, lpKeyName, lpDefault,
                                                   lpReturnedString, nSize, lpFileName);
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                LPCSTR lpFileName) {
  return InForce<svc::ProfileFiles>().WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}

UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  return InForce<svc::Processes>().WinExec(lpCmdLine, uCmdShow);
}

LCID GetThreadLocale() { return InForce<svc::ThreadLocale>().Get(); }

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   PHKEY phkResult) {
  return InForce<svc::Registry>().OpenKey(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}

// The reserved third argument is dropped, because QueryValue takes no such parameter.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  return InForce<svc::Registry>().QueryValue(hKey, lpValueName, lpType, lpData, lpcbData);
}

LONG RegCloseKey(HKEY hKey) { return InForce<svc::Registry>().CloseKey(hKey); }

// The desktop Help service ignores dwData and reads only the file and the command.
BOOL WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  return InForce<svc::Help>().WinHelp(hWndMain, lpszHelp, uCommand, dwData);
}

// All six arguments, including the notifier and its type, go to the RemoteAccess service
// unchanged.
DWORD RasDialA(LPRASDIALEXTENSIONS lpRasDialExtensions, LPCSTR lpszPhonebook,
               LPRASDIALPARAMSA lpRasDialParams, DWORD dwNotifierType, LPVOID lpvNotifier,
               LPHRASCONN lphRasConn) {
  return InForce<svc::RemoteAccess>().Dial(lpRasDialExtensions, lpszPhonebook, lpRasDialParams,
                                              dwNotifierType, lpvNotifier, lphRasConn);
}

DWORD RasGetConnectStatusA(HRASCONN hrasconn, LPRASCONNSTATUSA lprasconnstatus) {
  return InForce<svc::RemoteAccess>().GetConnectStatus(hrasconn, lprasconnstatus);
}

// RasHangUpA, RasDialA and RasGetConnectStatusA share one service object.
DWORD RasHangUpA(HRASCONN hrasconn) { return InForce<svc::RemoteAccess>().HangUp(hrasconn); }

// Startup, CreateFile, CloseHandle and SendEcho all reach one IcmpEcho object, so any state
// between them is the service's own.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  return InForce<svc::IcmpEcho>().Startup(wVersionRequested, lpWSAData);
}

HANDLE IcmpCreateFile() { return InForce<svc::IcmpEcho>().CreateFile(); }

BOOL IcmpCloseHandle(HANDLE IcmpHandle) {
  return InForce<svc::IcmpEcho>().CloseHandle(IcmpHandle);
}

// The destination address and timeout pass through as given.
DWORD IcmpSendEcho(HANDLE IcmpHandle, IPAddr DestinationAddress, LPVOID RequestData,
                   WORD RequestSize, PIP_OPTION_INFORMATION RequestOptions, LPVOID ReplyBuffer,
                   DWORD ReplySize, DWORD Timeout) {
  return InForce<svc::IcmpEcho>().SendEcho(IcmpHandle, DestinationAddress, RequestData,
                                              RequestSize, RequestOptions, ReplyBuffer, ReplySize,
                                              Timeout);
}
