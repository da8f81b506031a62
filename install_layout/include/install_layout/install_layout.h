// Where the parts of an installation are, found from the running program's
// own file: programs live in the binary folder of an installation prefix
// (bin/), and everything else they need lies at fixed places below that same
// prefix. Nothing is fixed at configure time, so an installation can be moved.
#pragma once
#include <string>
#include <string_view>

namespace corvane::layout {

enum class InstallDir {
  Libexec,  // helper programs: libexec/corvane/...
  Modules,  // shared objects the programs load when they need them: lib/<architecture>/corvane/...
  Data,     // architecture-independent data: share/corvane/..., share/icons/...
  Doc,      // documentation and examples: share/doc/corvane/...
};

// The running program's file, symbolic links resolved; empty if unknown,
// with the errno of reading /proc/self/exe in `error` when given.
std::string ProgramFile(int* error = nullptr);

// A path below one of the installation's folders, as seen from the running
// program, such as InstalledPath(InstallDir::Libexec, "corvane/corvane-link").
// Empty when the program's own file cannot be found (why: `error`, as above).
std::string InstalledPath(InstallDir dir, std::string_view below, int* error = nullptr);

// The command, for root, that gives the installed helper program `helper`
// its privilege `capability` ("cap_net_raw") back. In the Debian package
// that is the package's own configuration, which sets the helper's group,
// mode and capability (or its setuid fallback) together; in any other
// installation, setcap.
std::string GrantCommand(const std::string& helper, std::string_view capability);

}  // namespace corvane::layout
