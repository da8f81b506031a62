// Following symbolic links only where nobody else could have planted them.
#pragma once
#include <string>

#include "common/errno_or.h"

namespace corvane::platform::real {

// The file `path` names once the symbolic links at its end are followed,
// each only when its owner is this user or root or when its folder is
// writable by nobody but its owner: the rule the kernel's protected_symlinks
// applies, so another user's link in a shared folder never sends a write or
// a read elsewhere. A dangling link names its target, which a write then
// creates. EACCES when a link may not be followed, ELOOP for a chain too long.
ErrnoOr<std::string> FollowTrustedLinks(const std::string& path);

// The folder part of a path: "." for a bare name, "/" for a file at the root.
std::string DirectoryOf(const std::string& path);

}  // namespace corvane::platform::real
