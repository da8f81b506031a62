/*
 * Decides who may dial from group membership, and adds users to the dial groups by running the
 * system's account tools. A group's members are its listed members plus every account whose
 * primary group it is. Dialers intersects the sets for the two groups. AddToDialGroups checks that
 * each group exists before spawning adduser or usermod for it, and stops at the first failure.
 */
#include "dialers.h"

#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

extern char** environ;

namespace corvane::setup {
namespace {

// Runs a system tool without a shell; "" when it succeeded.
std::string Run(const std::vector<std::string>& argv) {
  // args only points into argv's strings, so argv must outlive the spawn. args[0] must be a full
  // path, because posix_spawn does not search PATH.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (int error = posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ))
    return argv[0] + ": " + std::strerror(error);
  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Only a normal exit with status 0 counts as success. A nonzero exit or death by a signal gives
  // the generic failure; the tool has written its own message to the shared stderr.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return argv[0] + " failed (see its message above)";
}

std::set<std::string> Members(const char* groupName) {
  std::set<std::string> members;
  group* g = getgrnam(groupName);
  if (!g) return members;
  for (char** m = g->gr_mem; m && *m; ++m) members.insert(*m);
  // Users whose primary group it is are members too.
  setpwent();
  // setpwent rewinds to the first account, the loop walks the whole password database, and
  // endpwent closes it.
  while (passwd* p = getpwent()) {
    if (p->pw_gid == g->gr_gid) members.insert(p->pw_name);
  }
  endpwent();
  return members;
}

}  // namespace

std::string UnknownUser(const std::string& user) {
  // A name starting with '-' is refused, so it can never be read as an option by adduser or
  // usermod.
  if (user.empty() || user[0] == '-' || !getpwnam(user.c_str())) return "no user is named '" + user + "' on this system";
  return {};
}

std::string AddToDialGroups(const std::string& user) {
  // The tool is chosen once, and every group then uses the same one.
  const bool adduser = access("/usr/sbin/adduser", X_OK) == 0;
  for (const char* groupName : kDialGroups) {
    if (!getgrnam(groupName)) return "the group " + std::string(groupName) + " does not exist on this system";
    std::string problem = adduser ? Run({"/usr/sbin/adduser", "--quiet", user, groupName})
                                  : Run({"/usr/sbin/usermod", "-a", "-G", groupName, user});
    if (!problem.empty()) return "cannot add " + user + " to " + groupName + ": " + problem;
  }
  return {};
}

std::vector<std::string> Dialers() {
  // Index 0 is dip and index 1 is dialout. std::set keeps each set sorted and unique, as
  // set_intersection needs.
  std::set<std::string> dip = Members(kDialGroups[0]);
  std::set<std::string> dialout = Members(kDialGroups[1]);
  std::vector<std::string> both;
  std::set_intersection(dip.begin(), dip.end(), dialout.begin(), dialout.end(), std::back_inserter(both));
  return both;
}

}  // namespace corvane::setup
