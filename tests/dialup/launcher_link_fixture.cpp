/*
 * Runs the launcher in-process against a real link. SetUp swaps in a fake registry whose .html
 * handler is fetch_page, writing to PagePath(), and moves into the home directory; TearDown undoes
 * both in reverse. RunLauncher scripts the main window and any later dialogs. RunLauncherProcess
 * repeats that run in a forked child so it ends as the program does. FetchedPage then reads what
 * the browser wrote.
 */
#include "launcher_link_fixture.h"

#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <fstream>
#include <sstream>

#include "file_wait.h"
#include "framework/app.h"
#include "launcher/resources.h"

namespace corvane::dialup::testing {

LauncherOverLink::LauncherOverLink() : resources_(LauncherResources()) {}

void LauncherOverLink::SetUp() {
  LinkTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  // fetch_page gets the output file first and the launcher's URL in place of %1.
  std::string browser = "\"" + ProgramBeside("fetch_page") + "\" \"" + PagePath() + "\" \"%1\"";
  registry_.Set("HKEY_CLASSES_ROOT\\.html", "", "htmlfile");
  registry_.Set("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command", "", browser);
  useRegistry_ = std::make_unique<corvane::platform::ScopedService<corvane::platform::Registry>>(registry_);
  // The launcher keeps its settings in the directory it runs in.
  char cwd[PATH_MAX];
  // If getcwd fails, savedDirectory_ stays empty and TearDown leaves the directory alone.
  if (getcwd(cwd, sizeof cwd)) savedDirectory_ = cwd;
  ASSERT_EQ(chdir(home_->Path().c_str()), 0);
}

void LauncherOverLink::TearDown() {
  if (!savedDirectory_.empty()) (void)!chdir(savedDirectory_.c_str());
  useRegistry_.reset();
  LinkTest::TearDown();
}

void LauncherOverLink::WriteSettings(const std::string& entry) {
  home_->Write("current.cfg", "[init]\r\nconnName=" + entry + "\r\nDevIP=" + kDeviceAddress +
                                  "\r\nDevURL=" + kDeviceUrl + "\r\n");
}

void LauncherOverLink::RunLauncher(script::Transcript& transcript,
                                   const std::function<void(script::UserScript&)>& afterwards) {
  // Removing the last run's page makes FetchedPage wait for this run's.
  unlink(PagePath().c_str());
  script::UserScript scenes;
  scenes.InDialog(IDD_LAUNCHER_DIALOG, {user::Press(IDOK)});
  if (afterwards) afterwards(scenes);
  script::ScriptWindowSystem windows{scenes, transcript};
  CLauncherApp app;
  corvane::framework::InitApplicationNames(app, ProgramBeside("dialgate").c_str());
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(scenes.Done()) << "scenes never shown:" << scenes.Pending() << "\n"
                             << transcript.Text();
}

bool LauncherOverLink::RunLauncherProcess(
    const std::function<void(const script::Transcript&)>& check) {
  // Flushing before fork keeps buffered output from being written by both processes.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    script::Transcript transcript;
    RunLauncher(transcript);
    check(transcript);
    // A normal end, static destructors and all, as when dialgate returns.
    std::exit(HasFailure() ? 1 : 0);
  }
  int status = 0;
  // A child killed by a signal or exiting nonzero counts as failed.
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string LauncherOverLink::FetchedPage() const {
  // Empty when the file never appears.
  return corvane::testing::WaitForFile(PagePath()).value_or("");
}

}  // namespace corvane::dialup::testing
