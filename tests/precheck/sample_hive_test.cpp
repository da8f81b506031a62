// The sample hive shipped for Linux machines, read by the real hive registry,
// passes every check of readyscan.
#include <optional>

#include "platform/hive_registry.h"
#include "precheck_fixture.h"

namespace corvane::testing {
namespace {

class SampleHiveTest : public PrecheckSequenceTest {
 protected:
  SampleHiveTest() {
    useRegistry.reset();
    useHive.emplace(hive);
  }

  corvane::platform::HiveRegistry hive{{CORVANE_SAMPLE_HIVE}, std::nullopt};
  std::optional<corvane::platform::ScopedService<corvane::platform::Registry>> useHive;
};

TEST_F(SampleHiveTest, TheSampleHivePassesEveryCheckAndOkStartsSetup) {
  script.InDialog(IDD_INSTALL_DIALOG, {user::Press(IDOK)});
  Run();
  EXPECT_EQ(transcript.Lines(), (std::vector<std::string>{"icon 102 big", "icon 102 small", kOpenMain,
                                                          "press 102:1", "close 102", kSetupLine}));
}

}  // namespace
}  // namespace corvane::testing
