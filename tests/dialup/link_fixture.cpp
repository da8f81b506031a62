/*
 * Builds and removes the world each dial test runs in. SetUp skips when the testbed cannot run, or
 * fails instead when CI forbids skipping; otherwise it makes a private record folder, a temporary
 * home with XDG_CONFIG_HOME pointed inside it, a phonebook and a PC network namespace that the
 * test thread enters. Tests then append entries, dial through RasDialA, poll the status and read
 * what the connection process published under RuntimeDirectory(). TearDown hangs everything up
 * first, then releases the device, line and namespaces in the reverse order of their creation.
 */
#include "link_fixture.h"

#include <limits.h>
#include <unistd.h>

#include <fstream>

#include "ci_policy.h"
#include "dialup/link_client.h"
#include "dialup/link_record.h"
#include "dialup/monotonic_clock.h"

namespace corvane::dialup::testing {

void LinkTest::SetUp() {
  if (const std::string& why = testbed::UnavailableReason(); !why.empty()) {
    // FAIL() only returns from SetUp; gtest then skips the test body and still runs TearDown.
    if (corvane::testing::SkippingForbidden()) FAIL() << why << " (CI=true: not skipping)";
    GTEST_SKIP() << why;
  }
  records_ = std::make_unique<testbed::PrivateRecordFolder>();
  home_ = std::make_unique<corvane::testing::TempDir>();
  // The phonebook path below is relative to the home, so it lands at
  // $XDG_CONFIG_HOME/corvane/phonebook.ini.
  config_ = std::make_unique<testbed::ScopedEnv>("XDG_CONFIG_HOME", home_->Path() + "/config");
  phonebook_ = "config/corvane/phonebook.ini";
  // The file must exist before AddEntry, which only appends to it.
  home_->Write(phonebook_, "; written by the test\n");
  pc_ = std::make_unique<testbed::NetNamespace>("pc");
  // Must follow pc_, and TearDown resets it before pc_.
  inPc_ = std::make_unique<testbed::InNamespace>(*pc_);
}

void LinkTest::TearDown() {
  // home_ is null only when SetUp stopped early, before anything could have been dialled.
  if (home_) testbed::HangUpEverything();
  device_.reset();
  line_.reset();
  deviceNs_.reset();
  inPc_.reset();
  pc_.reset();
  config_.reset();
  home_.reset();
  records_.reset();
}

testbed::PtyLine& LinkTest::Line() {
  // Made lazily, so StartDevice, AddEntry and the test body all use the same pty.
  if (!line_) line_ = std::make_unique<testbed::PtyLine>();
  return *line_;
}

void LinkTest::StartDevice(const std::map<std::string, std::string>& pages, bool greeting) {
  // The device namespace is made once; a second StartDevice replaces only the device.
  if (!deviceNs_) deviceNs_ = std::make_unique<testbed::NetNamespace>("device");
  device_ = std::make_unique<testbed::Device>(*deviceNs_, Line().master(), kDeviceAddress,
                                              kPcAddress, pages, greeting);
}

// Uses line_ directly, so the line must already exist; the device goes first so that nothing is
// still using the master when it closes.
void LinkTest::DropLine() {
  device_.reset();
  line_->CloseMaster();
}

void LinkTest::AddEntry(const std::string& name, const std::string& device,
                        const std::string& extraLines) {
  // Writes one section per call, e.g. "[Device]", "device=/dev/pts/3", the fixed local and remote
  // addresses, then extraLines, which should end in a newline of its own.
  std::ofstream(home_->Path() + "/" + phonebook_, std::ios::app)
      << "[" << name << "]\ndevice=" << device << "\nlocal=" << kPcAddress
      << "\nremote=" << kDeviceAddress << "\n" << extraLines << "\n";
}

namespace {
void IgnoreProgress(UINT, RASCONNSTATE, DWORD) {}
}  // namespace

DWORD LinkTest::Dial(const std::string& entry, HRASCONN* handle) {
  RASDIALPARAMSA params{};
  params.dwSize = sizeof params;
  // copy() writes no terminator; the value-initialised params supply it.
  entry.copy(params.szEntryName, RAS_MaxEntryName);
  *handle = nullptr;
  // Cleared first so a dial that hands back no handle leaves it null, which the tests check.
  return RasDialA(nullptr, nullptr, &params, 0, reinterpret_cast<LPVOID>(&IgnoreProgress), handle);
}

RASCONNSTATUSA LinkTest::Status(HRASCONN handle, DWORD* result) {
  RASCONNSTATUSA status{};
  status.dwSize = sizeof status;
  DWORD r = RasGetConnectStatusA(handle, &status);
  if (result) *result = r;
  return status;
}

// Counts iterations, not elapsed time, so the real wait can exceed limitMs; the last query after
// the loop gives one final chance.
bool LinkTest::WaitForState(HRASCONN handle, RASCONNSTATE state, int limitMs) {
  for (int waited = 0; waited < limitMs; ++waited) {
    if (Status(handle).rasconnstate == state) return true;
    usleep(1000);
  }
  return Status(handle).rasconnstate == state;
}

RASCONNSTATUSA LinkTest::PollLikeLauncher(HRASCONN handle, int limitSeconds) {
  RASCONNSTATUSA status{};
  status.dwSize = sizeof status;
  // A first query before the loop, so an attempt that is already connected returns at once.
  RasGetConnectStatusA(handle, &status);
  std::int64_t deadline = MonotonicNs() + std::int64_t{limitSeconds} * 1000000000;
  while (status.rasconnstate != RASCS_Connected) {
    RasGetConnectStatusA(handle, &status);
    // PENDING means still in progress; any other non-zero error ends the attempt.
    if (status.dwError != 0 && status.dwError != PENDING) break;
    if (MonotonicNs() > deadline) {
      // ADD_FAILURE lets the caller go on with the last status it saw.
      ADD_FAILURE() << "the attempt neither connected nor failed in " << limitSeconds << " s";
      break;
    }
  }
  return status;
}

std::optional<LinkRecord> LinkTest::Record(const std::string& entry) const {
  return ReadRecord(RuntimeDirectory(), entry);
}

bool LinkTest::WaitUntilDown(const std::string& entry, int limitMs) const {
  // Checks every 10 ms: the default 5000 ms allows 500 checks.
  for (int waited = 0; waited < limitMs; waited += 10) {
    if (!ConnectionProcessAlive(RuntimeDirectory(), entry)) return true;
    usleep(10000);
  }
  return false;
}

std::string LinkTest::ProgramBeside(const std::string& name) {
  char self[PATH_MAX];
  // readlink does not terminate the buffer, so n gives the length; on failure the path is empty,
  // rfind yields npos, npos + 1 is 0, and the bare name is returned.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace corvane::dialup::testing
