#include "launcher/launcher_app.h"

#include <cstdlib>

#include "launcher/command_line_argument.h"
#include "launcher/dial_stage.h"
#include "launcher/launcher_dlg.h"
#include "launcher/no_browser_dlg.h"
#include "launcher/reachability_probe.h"
#include "launcher/settings.h"
#include "shared/browser_lookup.h"

namespace {
constexpr int kProbes = 3;
}

BEGIN_MESSAGE_MAP(CLauncherApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLauncherApp::CLauncherApp() = default;
CLauncherApp::~CLauncherApp() = default;

BOOL CLauncherApp::InitInstance() {
  Enable3dControlsStatic();

  CString browserCommand;
  BOOL haveBrowser = GetBrowserCommand(browserCommand);
  if (!haveBrowser) {
    CNoBrowserDlg warning(nullptr);
    if (warning.DoModal() == IDCANCEL) exit(1);
  }

  CLauncherDlg mainWindow(nullptr);
  if (mainWindow.DoModal() != IDOK) return FALSE;

  CDialStage dialStage;
  if (dialStage.DialAndWait(ReadSetting("connName")) != DialOutcome::Connected) return FALSE;

  // Every probe is sent, one after the other; one answer is enough.
  CString deviceAddress = ReadSetting("DevIP");
  int answers = 0;
  for (int probe = 0; probe < kProbes; ++probe) {
    if (PingDevice(deviceAddress)) ++answers;
  }
  if (answers == 0) {
    dialStage.ReportUnreachable();
    return FALSE;
  }

  dialStage.CloseWaitingWindow();
  if (!haveBrowser) return FALSE;  // the warning told the user to start one by hand

  // The URL goes right behind the command (whose cut kept the blank before
  // the placeholder). The whole line is started however long it is. A URL
  // edited by hand in the settings file may hold blanks or quotes: it is
  // quoted so that the browser still gets it as one argument.
  CString commandLine = WithArgumentAppended(browserCommand, ReadSetting("DevURL"));
  WinExec(commandLine, SW_SHOW);
  return FALSE;  // the link stays up
}
