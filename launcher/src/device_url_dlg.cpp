/*
 * Edits the stored device URL. The constructor loads it, and OK runs the text, host and address
 * checks in that order. Only an entry that passes all three is written to the settings file and
 * the shortcut, and a failed write is reported with the file's name and the system's reason.
 */
#include "launcher/device_url_dlg.h"

#include <cstring>

#include "launcher/device_url.h"
#include "launcher/ip_address.h"
#include "launcher/resource_ids.h"
#include "launcher/settings.h"
#include "shared/string_message.h"

namespace {
// Every buffer the URL passes through holds 255 characters.
constexpr int kMaxUrlLength = 255;
}  // namespace

BEGIN_MESSAGE_MAP(CDeviceUrlDlg, CDialog)
END_MESSAGE_MAP()

CDeviceUrlDlg::CDeviceUrlDlg(CWnd* pParent) : CDialog(IDD_DEVICE_URL, pParent) {
  // Loaded before the window exists, so DoDataExchange fills the edit box with the stored URL when
  // the dialog opens.
  m_strDevURL = ReadSetting("DevURL");
}

void CDeviceUrlDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_DEVICE_URL, m_strDevURL);
}

BOOL CDeviceUrlDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Matches the 255-character buffer ReadSetting reads the URL back into.
  SendDlgItemMessage(IDC_DEVICE_URL, EM_LIMITTEXT, kMaxUrlLength);
  return TRUE;
}

void CDeviceUrlDlg::RefuseEntry() {
  ShowStringMessage(this, IDS_INVALID_URL, IDS_CAPTION, MB_OK);
}

void CDeviceUrlDlg::OnOK() {
  UpdateData(TRUE);
  CString host;
  // The order matters: HostOfDeviceUrl only sees text without blanks, control characters or
  // quotes, and the address check runs only when the URL's form was accepted.
  if (!IsUrlText(m_strDevURL) || !HostOfDeviceUrl(m_strDevURL, host) || !IsValidIPAddress(host)) {
    RefuseEntry();
    return;
  }
  if (!StoreEntry(host)) return;
  CDialog::OnOK();
}

BOOL CDeviceUrlDlg::StoreEntry(const CString& host) {
  CString settingsFile = SettingsFilePath();
  CString shortcutFile = ShortcutFilePath();
  if (!WritePrivateProfileStringA(kSettingsSection, "DevURL", m_strDevURL, settingsFile)) {
    ReportWriteFailure("current.cfg");
    return FALSE;
  }
  if (!WritePrivateProfileStringA("InternetShortcut", "URL", m_strDevURL, shortcutFile)) {
    ReportWriteFailure("corvLink.url");
    return FALSE;
  }
  if (!WritePrivateProfileStringA(kSettingsSection, "DevIP", host, settingsFile)) {
    ReportWriteFailure("current.cfg");
    return FALSE;
  }
  return TRUE;
}

void CDeviceUrlDlg::ReportWriteFailure(const char* fileName) {
  // Read first, before the string work below can change the thread's last error.
  const DWORD error = GetLastError();
  char why[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, why,
                 sizeof why, nullptr);
  CString text = "The device URL could not be saved in ";
  text += fileName;
  text += " in the folder ";
  text += SettingsFolder();
  text += ".";
  // The system's text ends with a line break of its own.
  for (char* end = why + std::strlen(why); end > why && (end[-1] == '\r' || end[-1] == '\n');) *--end = '\0';
  // When FormatMessageA gives no text, no extra line is added.
  if (why[0]) {
    text += "\n";
    text += why;
  }
  CString caption;
  caption.LoadString(IDS_CAPTION);
  MessageBox(text, caption, MB_OK);
}
