/*
 * Ties the install confirmation dialog to template IDD_INSTALL_DIALOG; it exchanges no control
 * data.
 */
#include "precheck/install_dlg.h"

#include "precheck/resource_ids.h"

BEGIN_MESSAGE_MAP(CInstallDlg, CMainIconDlg)
END_MESSAGE_MAP()

CInstallDlg::CInstallDlg(CWnd* pParent) : CMainIconDlg(IDD_INSTALL_DIALOG, pParent) {}

void CInstallDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
