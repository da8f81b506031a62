// The process's current directory, as the system keeps it.
#include "system_calls.h"

namespace corvane::platform::real {
namespace {
using namespace system_api;

class SystemCurrentDirectory final : public CurrentDirectory {
 public:
  DWORD Get(DWORD size, LPSTR buffer) override { return SystemGetCurrentDirectory(size, buffer); }
};
}  // namespace

CurrentDirectory& TheCurrentDirectory() {
  static SystemCurrentDirectory directory;
  return directory;
}
}  // namespace corvane::platform::real
