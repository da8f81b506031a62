/*
 * Takes the host out of a typed device URL for the address check, and screens the raw text as a
 * whole.
 */
#include "launcher/device_url.h"

namespace {
void CutAtFirstSlash(CString& text) {
  int slash = text.Find('/');
  if (slash >= 0) text = text.Left(slash);
}
}  // namespace

BOOL HostOfDeviceUrl(const CString& url, CString& host) {
  host = url;
  int doubleSlash = host.Find("//");
  if (doubleSlash < 0) {
    CutAtFirstSlash(host);
    return TRUE;
  }
  if (doubleSlash != 5) return FALSE;
  BOOL schemeAccepted = host.Find("http://") >= 0 || host.Find("HTTP://") >= 0;
  host = host.Mid(7);
  CutAtFirstSlash(host);
  return schemeAccepted;
}

BOOL IsUrlText(const CString& url) {
  for (const char* c = url; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (byte <= ' ' || byte == 0x7f || byte == '"') return FALSE;
  }
  return TRUE;
}
