// The help pages that ship with the programs: one HTML page for each help
// file a program asks for ("install.hlp" is install.html), installed in
// share/corvane/help beside the programs' bin folder, and the browser that
// shows them.
#pragma once
#include <string>
#include <vector>

namespace corvane::platform::real {

// The page for `helpFile` (a Linux path or a bare name), as an absolute
// path, or "" when no such page is installed.
std::string FindHelpPage(const std::string& helpFile);

// The command that opens `url` in the browser registered for .html in the
// classes root (the desktop's default browser unless a hive says otherwise),
// split into arguments; empty when none is registered.
std::vector<std::string> BrowserCommandFor(const std::string& url);

// A file: URL for an absolute path, with the characters a URL cannot hold
// escaped.
std::string FileUrl(const std::string& path);

}  // namespace corvane::platform::real
