/*
 * Ties the SLIP warning to template IDD_NO_SLIP; Exit closes it with IDCANCEL.
 */
#include "precheck/no_slip_dlg.h"

#include "precheck/resource_ids.h"

BEGIN_MESSAGE_MAP(CNoSlipDlg, CDialog)
END_MESSAGE_MAP()

CNoSlipDlg::CNoSlipDlg(CWnd* pParent) : CDialog(IDD_NO_SLIP, pParent) {}

void CNoSlipDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
