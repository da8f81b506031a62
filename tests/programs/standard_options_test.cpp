// --help and --version of the real programs: answered on standard output
// before any window system is chosen, so they work without a display.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Runs a program with no display and no terminal, so a program that ignored
// the option and started would fail at once instead of showing windows.
Outcome RunProgram(const std::string& program, std::vector<std::string> args, const char* stdoutFile = nullptr) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFile)
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile, O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char path[] = "PATH=/usr/bin:/bin";
  char term[] = "TERM=dumb";
  char* env[] = {path, term, nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  outcome.out = ReadAll(out[0]);
  outcome.err = ReadAll(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

struct Case {
  const char* what;
  std::string program;
  std::vector<std::string> args;
  std::string expectedStart;  // the whole first line of what it prints
};

TEST(StandardOptions, HelpAndVersionAnswerOnStandardOutputAndEndTheProgram) {
  const std::string version = CORVANE_VERSION;
  const std::vector<Case> cases = {
      {"version", DIALGATE_PROGRAM, {"--version"}, "dialgate (Corvane) " + version + "\n"},
      {"version", READYSCAN_PROGRAM, {"--version"}, "readyscan (Corvane) " + version + "\n"},
      {"help", DIALGATE_PROGRAM, {"--help"}, "Usage: dialgate [--help | --version]\n"},
      {"help", READYSCAN_PROGRAM, {"--help"}, "Usage: readyscan [--help | --version]\n"},
      {"other arguments ignored", DIALGATE_PROGRAM, {"-x", "file", "--version"},
       "dialgate (Corvane) " + version + "\n"},
      {"the first option wins", READYSCAN_PROGRAM, {"--help", "--version"},
       "Usage: readyscan [--help | --version]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + (" " + c.program));
    const Outcome outcome = RunProgram(c.program, c.args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n') + 1), c.expectedStart);
    EXPECT_EQ(outcome.err, "");
  }
  EXPECT_NE(RunProgram(DIALGATE_PROGRAM, {"--help"}).out.find("man dialgate"), std::string::npos);
}

// GNU programs report a text that could not be written instead of claiming
// success: a shell script that asks for the version must see the failure.
TEST(StandardOptions, AnAnswerThatCannotBeWrittenFails) {
  const Outcome outcome = RunProgram(DIALGATE_PROGRAM, {"--version"}, "/dev/full");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("dialgate: write error"), std::string::npos) << outcome.err;
}

// After "--" nothing is an option: the program starts as it would with no
// arguments, and here, with neither display nor terminal, says why it cannot.
TEST(StandardOptions, ArgumentsAfterDoubleDashAreNotOptions) {
  const Outcome outcome = RunProgram(READYSCAN_PROGRAM, {"--", "--version"});
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.err.find("readyscan: cannot show its windows"), std::string::npos) << outcome.err;
}

}  // namespace
