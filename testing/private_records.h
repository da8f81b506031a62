// Link records live where every shell of a user finds them: for root,
// /run/corvane. So that a test neither sees nor hangs up the links of the
// machine's own users (nor they the test's), the test process moves into a
// mount namespace of its own and gets an empty, private /run/corvane there;
// the connection processes it starts inherit the same view.
#pragma once
#include <string>

namespace corvane::dialup::testbed {

class PrivateRecordFolder {
 public:
  PrivateRecordFolder();  // throws std::runtime_error saying what failed
  ~PrivateRecordFolder();
  PrivateRecordFolder(const PrivateRecordFolder&) = delete;
  PrivateRecordFolder& operator=(const PrivateRecordFolder&) = delete;

  static constexpr const char* kPath = "/run/corvane";

 private:
  bool madeMountPoint_ = false;
};

}  // namespace corvane::dialup::testbed
