#include "temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#if !defined(_WIN32)
#include <sys/statvfs.h>
#endif

namespace corvane::testing {
namespace {

// The system's temporary folder, unless it is mounted nosuid, as Debian 13's
// /tmp (a tmpfs) is: then /var/tmp. The tests of the privileged helpers give
// their copies setuid bits and file capabilities, which such a mount ignores.
std::filesystem::path Base(std::error_code& error) {
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
#if !defined(_WIN32)
  struct statvfs system {}, persistent {};
  if (!error && statvfs(base.c_str(), &system) == 0 && (system.f_flag & ST_NOSUID) &&
      statvfs("/var/tmp", &persistent) == 0 && !(persistent.f_flag & ST_NOSUID))
    return "/var/tmp";
#endif
  return base;
}

}  // namespace

// A fresh directory of its own, private to its owner, as mkdtemp makes one
// (which Windows lacks): create_directory says whether this call made it.
TempDir::TempDir() {
  std::random_device random;
  std::error_code error;
  const std::filesystem::path base = Base(error);
  if (error) throw std::runtime_error("no temporary directory to make a test's directory in: " + error.message());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "corvane-test-%08x", static_cast<unsigned>(random()));
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = (base / name).string();
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
      return;
    }
  }
  throw std::runtime_error("cannot make a test's directory in " + base.string() +
                           (error ? ": " + error.message() : ": every name tried was taken"));
}

// A test may have taken its own rights on the directory away; they are given
// back so that everything in it can go.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  const std::string file = File(name);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

}  // namespace corvane::testing
