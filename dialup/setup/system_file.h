// Replacing a file in /etc so that nobody ever reads half of it: the new
// contents go to a temporary file in the same folder, owned by root, mode
// 0644 (or the old file's 0640 or 0600 and its group) and synced; only once every file of a change is ready (and has
// passed whatever check the caller puts it through) are they renamed into
// place, one after the other, and the folder synced.
#pragma once
#include <functional>
#include <string>

namespace corvane::setup {

class PendingFile {
 public:
  explicit PendingFile(std::string path) : path_(std::move(path)) {}
  ~PendingFile();  // removes the temporary file of a change never committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Writes the temporary file; "" or a sentence saying what failed.
  std::string Prepare(const std::string& contents);
  const std::string& temporaryPath() const { return temporary_; }

  // Renames the prepared file over the real one; "" or what failed.
  std::string Commit();

 private:
  std::string path_;
  std::string temporary_;
};

// The file's contents, "" when it does not exist; false when it exists but
// cannot be read (or is not a regular file), with the reason in `problem`.
bool ReadSystemFile(const std::string& path, std::string& contents, std::string& problem);

}  // namespace corvane::setup
