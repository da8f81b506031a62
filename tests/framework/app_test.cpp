/*
 * Checks that an application object takes its name, executable name and help file from the program
 * path, keeps a title given to its constructor, and that the help command raised inside a modal
 * dialog reaches the application's message map, which asks the help service for the dialog's topic
 * in the derived help file.
 */
#include <gtest/gtest.h>

#include "fake_services.h"
#include "framework/script_window_system.h"
#include "test_module.h"

namespace corvane::testing {
namespace {

TEST(CWinApp, TakesItsTitleAndHelpFileFromTheProgramFile) {
  CWinApp app;
  // From "/usr/lib/corvane/dialgate" the name is the last path component, "dialgate", and the help
  // file is the whole path with ".hlp" appended.
  framework::InitApplicationNames(app, "/usr/lib/corvane/dialgate");
  EXPECT_STREQ(app.m_pszAppName, "dialgate");
  EXPECT_STREQ(app.m_pszExeName, "dialgate");
  EXPECT_STREQ(app.m_pszHelpFilePath, "/usr/lib/corvane/dialgate.hlp");
  EXPECT_EQ(AfxGetApp(), &app);

  // A title passed to the constructor is kept when the names are derived from a program path.
  CWinApp named("Given");
  framework::InitApplicationNames(named, "/bin/x");
  EXPECT_STREQ(named.m_pszAppName, "Given");
}

// ID_HELP, unhandled by a dialog, reaches the application's map.
class CHelpApp : public CWinApp {
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHelpApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

TEST(CWinApp, TheHelpCommandOpensTheTopicOfTheActiveDialog) {
  const res::ScopedModule resources(TestModule());
  FakeHelp help;
  corvane::platform::ScopedService<corvane::platform::Help> useHelp(help);
  script::Transcript transcript;
  script::UserScript script;
  script::ScriptWindowSystem windows(script, transcript);
  CHelpApp app;
  framework::InitApplicationNames(app, "/opt/x/prog");

  // The scripted user presses the help key and then Escape; the transcript must show that key
  // before a WinHelpA call on "/opt/x/prog.hlp", the help file derived at construction.
  script.InDialog(kFormDialog, {script::user::HelpKey(), script::user::Escape()});
  CDialog dialog(kFormDialog);
  dialog.DoModal();
  EXPECT_TRUE(transcript.HasInOrder({"help-key 200", "WinHelpA \"/opt/x/prog.hlp\" 1 0x200C8"})) << transcript.Text();
}

}  // namespace
}  // namespace corvane::testing
