/*
 * The main window: its URL line is read afresh from the settings file when the window opens and
 * again each time the URL dialog closes; the application decides what OK or Cancel lead to.
 */
#include "launcher/launcher_dlg.h"

#include "launcher/device_url_dlg.h"
#include "launcher/resource_ids.h"
#include "launcher/settings.h"

BEGIN_MESSAGE_MAP(CLauncherDlg, CMainIconDlg)
ON_BN_CLICKED(IDC_URL_BUTTON, &CLauncherDlg::OnUrlButton)
END_MESSAGE_MAP()

CLauncherDlg::CLauncherDlg(CWnd* pParent) : CMainIconDlg(IDD_LAUNCHER_DIALOG, pParent) {}

void CLauncherDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CLauncherDlg::OnInitDialog() {
  CMainIconDlg::OnInitDialog();
  ShowStoredUrl();
  return TRUE;
}

// The URL line shows what the file holds, whatever the dialog's outcome.
void CLauncherDlg::OnUrlButton() {
  CDeviceUrlDlg dialog(nullptr);
  dialog.DoModal();
  ShowStoredUrl();
}

void CLauncherDlg::ShowStoredUrl() { SetDlgItemText(IDC_URL_LINE, ReadSetting("DevURL")); }
