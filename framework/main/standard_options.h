// The two options every program answers before it starts, as GNU programs
// do: --help and --version print to standard output and end the program.
// Every other argument is ignored, as the programs have always ignored their
// command line.
#pragma once
#include <optional>
#include <string>

namespace corvane::framework {

struct ProgramIdentity {
  std::string name;     // the program file's base name, such as "dialgate"
  std::string version;  // the release, such as "1.2"
};

// The exit status when an argument asked for help or the version (0, or 1
// when standard output could not take the text); nothing when the program
// should run. The first of the two options wins; arguments after "--" are
// not options.
std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramIdentity& program);

}  // namespace corvane::framework
