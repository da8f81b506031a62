// Whole-file reads and crash-safe whole-file replacement for the profile
// routines.
#pragma once
#include <cstddef>
#include <string>

#include "common/errno_or.h"

namespace corvane::platform::real {

// Profile files are a few hundred bytes; one past this size is not such a
// file, and is neither read into memory nor replaced.
inline constexpr std::size_t kLargestProfileFile = 1024 * 1024;

// The bytes of the file; an empty string when it does not exist; the errno
// when it cannot be read, is not a regular file (EINVAL: a FIFO or a device
// never blocks or floods the reader), is larger than the limit (EFBIG), or is
// reached through a symbolic link that may not be followed (trusted_path.h).
ErrnoOr<std::string> ReadFileIfPresent(const std::string& path);

// Puts `contents` in place of the file at `path` so that a crash at any
// moment leaves either the old file or the new one, never a mix: a temporary
// file beside it is written, synced and renamed over it, and the directory is
// synced; temporary files of earlier saves that were killed are removed. The
// old file's permission bits (and, where allowed, owner) carry over; a new
// file gets 0666 less the umask. Trusted symbolic links are followed and
// their target replaced (or created, for a dangling link).
//
// Refused: a file without any write permission bit (read-only, even for
// root), one this user may not write, or anything but a regular file. Where
// the folder forbids the temporary file but the file itself may be written,
// the file is rewritten in place instead: then a crash during the write can
// leave a mix, the price of saving at all in such a folder.
//
// 0, or the errno of the step that failed; the old file is then untouched,
// except after a failed in-place rewrite.
int ReplaceFile(const std::string& path, const std::string& contents);

}  // namespace corvane::platform::real
