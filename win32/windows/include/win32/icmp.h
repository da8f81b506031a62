// ICMP echo calls and the socket-layer start-up: the system's declarations
// (icmpapi.h, ipexport.h), the programs' calls routed to the platform layer's
// forwarders.
#pragma once
#include "win32/types.h"

#include <iphlpapi.h>
#include <icmpapi.h>

#define IcmpCreateFile platform_IcmpCreateFile
#define IcmpCloseHandle platform_IcmpCloseHandle
#define IcmpSendEcho platform_IcmpSendEcho
#define WSAStartup platform_WSAStartup

HANDLE IcmpCreateFile();
BOOL IcmpCloseHandle(HANDLE IcmpHandle);
DWORD IcmpSendEcho(HANDLE IcmpHandle, IPAddr DestinationAddress, LPVOID RequestData,
                   WORD RequestSize, PIP_OPTION_INFORMATION RequestOptions, LPVOID ReplyBuffer,
                   DWORD ReplySize, DWORD Timeout);
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
