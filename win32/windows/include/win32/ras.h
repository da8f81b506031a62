// Remote access (dial-up) client calls: the system's declarations (ras.h,
// raserror.h), the programs' calls routed to the platform layer's forwarders.
#pragma once
#include "win32/types.h"

#include <ras.h>
#include <raserror.h>

#define RasDialA platform_RasDialA
#define RasGetConnectStatusA platform_RasGetConnectStatusA
#define RasHangUpA platform_RasHangUpA

DWORD RasDialA(LPRASDIALEXTENSIONS lpRasDialExtensions, LPCSTR lpszPhonebook,
               LPRASDIALPARAMSA lpRasDialParams, DWORD dwNotifierType, LPVOID lpvNotifier,
               LPHRASCONN lphRasConn);
DWORD RasGetConnectStatusA(HRASCONN hrasconn, LPRASCONNSTATUSA lprasconnstatus);
DWORD RasHangUpA(HRASCONN hrasconn);
