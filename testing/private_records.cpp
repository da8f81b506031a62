#include "private_records.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace corvane::dialup::testbed {
namespace {

[[noreturn]] void Throw(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Once per process, before the test starts any thread (the kernel refuses
// a new mount namespace to a process whose threads share its file-system
// context).
void EnterOwnMountNamespace() {
  static bool entered = false;
  if (entered) return;
  if (unshare(CLONE_NEWNS) != 0) Throw("unshare(CLONE_NEWNS)");
  // Mounts made here must not propagate back to the machine.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) Throw("mount --make-rprivate /");
  entered = true;
}

}  // namespace

PrivateRecordFolder::PrivateRecordFolder() {
  EnterOwnMountNamespace();
  // The mount point is the folder root's links use anyway; one made here
  // goes again afterwards (rmdir leaves it should it have filled meanwhile).
  madeMountPoint_ = mkdir(kPath, 0700) == 0;
  if (!madeMountPoint_ && errno != EEXIST) Throw(std::string("mkdir ") + kPath);
  if (mount("corvane-test", kPath, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700,size=4m") != 0)
    Throw(std::string("mount tmpfs on ") + kPath);
}

PrivateRecordFolder::~PrivateRecordFolder() {
  umount2(kPath, MNT_DETACH);
  if (madeMountPoint_) rmdir(kPath);
}

}  // namespace corvane::dialup::testbed
