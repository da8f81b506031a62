// The registry in force unless a test installs another: the system and user
// hives, with the desktop's browser answering for .html and the machine for
// readyscan's requirements where they are silent.
#include "install_layout/install_layout.h"
#include "platform/hive_registry.h"
#include "real_services.h"

namespace corvane::platform::real {
namespace {

std::string ProgramName() {
  const std::string program = corvane::layout::ProgramFile();
  return program.substr(program.find_last_of('/') + 1);
}

}  // namespace

Registry& TheRegistry() {
  static const DesktopEnvironment desktop = DesktopEnvironment::FromProcess();
  static HiveRegistry hives(
      StandardHiveFiles(desktop.configHome), desktop,
      MachinePlaces{"/", corvane::layout::InstalledPath(corvane::layout::InstallDir::Libexec,
                                                         "corvane/corvane-link")});
  static MachineRegistry registry(hives, ProgramName(), stderr);
  return registry;
}

}  // namespace corvane::platform::real
