/*
 * Scans the arguments for the first --help or --version, builds the matching text from the
 * program's name and version, and writes it to standard output. FirstRequest decides which request
 * applies. AnswerStandardOptions turns that request into a text and hands it to Print, or returns
 * nothing so the program runs. A failed write becomes status 1.
 */
#include "standard_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace corvane::framework {
namespace {

enum class Request { None, Help, Version };

Request FirstRequest(int argc, char** argv) {
  // Stops at argc, at a null argv entry, or at "--", since later arguments are not options; given
  // "--help x --version", Help wins.
  for (int i = 1; i < argc && argv[i]; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help") return Request::Help;
    if (argument == "--version") return Request::Version;
  }
  return Request::None;
}

std::string HelpText(const ProgramIdentity& program) {
  const std::string& n = program.name;
  return "Usage: " + n + " [--help | --version]\n" +
         "Runs the Corvane program " + n + " in its windows (or in the terminal when no display\n"
         "is there). " + n + " reads no other options: any other argument is ignored.\n"
         "\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Full documentation: man " + n + "\n";
}

std::string VersionText(const ProgramIdentity& program) {
  return program.name + " (Corvane) " + program.version + "\n";
}

// Like GNU programs, a text that did not reach its reader (a full disk, a
// closed pipe) is a failure, not a success.
int Print(const std::string& text, const std::string& name) {
  // fflush is checked too, because buffered text can fail only when it reaches the file.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return 0;
  std::fprintf(stderr, "%s: write error: %s\n", name.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramIdentity& program) {
  switch (FirstRequest(argc, argv)) {
    case Request::Help:
      return Print(HelpText(program), program.name);
    case Request::Version:
      return Print(VersionText(program), program.name);
    case Request::None:
      break;
  }
  return std::nullopt;
}

}  // namespace corvane::framework
