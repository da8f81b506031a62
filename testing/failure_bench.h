// The failed runs of the launcher that a user can meet, arranged for a test:
// a private settings folder and phonebook, and where a cause needs a link,
// two network namespaces with the demo device (or a silent line) at the far
// end. Each cause says what the launcher's Help page, `corvane-dial status`
// and the attempt's log must then say; the terminal and the window tests
// drive the launcher through the same table. Links need root.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "netns.h"
#include "private_records.h"

namespace corvane::testing {

// A page's text as a reader sees it: tags gone, entities undone.
std::string PageText(const std::string& html);
// The page's first heading, as text.
std::string PageHeading(const std::string& html);
// The first section heading after the attempt's own words.
std::string PageFirstSection(const std::string& html);

// Why links cannot run here ("" when they can).
std::string WhyNoLinks();

struct FailureBenchPrograms {
  std::string corvaneDial;
  std::string demoDevice;
};

class FailureBench {
 public:
  static constexpr const char* kEntry = "Device";
  static constexpr const char* kPcAddress = "10.213.10.1";
  static constexpr const char* kDeviceAddress = "10.213.10.2";

  // `root` holds config/ and data/ (XDG_CONFIG_HOME, XDG_DATA_HOME). As
  // root, the link records go to a private /run/corvane (throws when that
  // cannot be made).
  FailureBench(std::filesystem::path root, FailureBenchPrograms programs);
  ~FailureBench();  // hangs the link up, ends what it started, removes the namespaces
  FailureBench(const FailureBench&) = delete;
  FailureBench& operator=(const FailureBench&) = delete;

  void WriteSettings(const std::string& address, const std::string& entry = kEntry);
  void WriteEntry(const std::string& device, const std::string& extra = "");

  // The namespaces the link runs between; why they could not be made, or "".
  std::string MakeNamespaces();
  // The demo device on a fresh line; the line's path, or "".
  std::string StartDevice(const std::vector<std::string>& options = {});
  // A line with nobody at the far end: the bench holds its master side.
  std::string SilentLine();
  // A program of the test's that the bench ends at the end.
  void Started(pid_t pid) { started_.push_back(pid); }
  // A lock file the bench removes at the end.
  void Planted(const std::string& lock) { plantedLock_ = lock; }

  // `program` inside the PC's namespace when there is one, behind `prefix`.
  std::vector<std::string> Command(const std::vector<std::string>& prefix, const std::string& program) const;
  // `argv` with the bench's settings folders in its environment.
  std::vector<std::string> WithEnvironment(std::vector<std::string> argv) const;
  // What corvane-dial says for `arguments`.
  std::string Dial(const std::vector<std::string>& arguments) const;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  FailureBenchPrograms programs_;
  bool links_ = false;
  std::unique_ptr<dialup::testbed::PrivateRecordFolder> records_;
  std::vector<std::unique_ptr<netns::Namespace>> namespaces_;
  std::vector<pid_t> started_;
  int ptyMaster_ = -1;
  std::string plantedLock_;
};

// What one cause must show: the Help page's heading begins with `heading`
// and its text holds `alsoSaid`, its first section is `section`; where a link
// ran, the status line and the log hold their words.
struct FailureCause {
  const char* name;
  bool needsLink;
  // Arranges the cause; fills in what the launcher must be started behind.
  std::function<bool(FailureBench&, std::vector<std::string>& prefix)> arrange;
  std::string heading;
  std::string alsoSaid;
  std::string section;
  std::string statusSays;
  std::string logSays;
};

// A test's parameter shows as the cause's name.
inline void PrintTo(const FailureCause& cause, std::ostream* out) { *out << cause.name; }

// Every cause of a failed run that ends in the failure dialog.
const std::vector<FailureCause>& FailureCauses();
// Only those that need a link.
std::vector<FailureCause> LinkFailureCauses();

}  // namespace corvane::testing
