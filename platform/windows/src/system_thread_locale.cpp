// The calling thread's locale, as the system sets it from the user's settings.
#include "system_calls.h"

namespace corvane::platform::real {
namespace {
using namespace system_api;

class SystemThreadLocale final : public ThreadLocale {
 public:
  LCID Get() override { return SystemGetThreadLocale(); }
};
}  // namespace

ThreadLocale& TheThreadLocale() {
  static SystemThreadLocale locale;
  return locale;
}
}  // namespace corvane::platform::real
