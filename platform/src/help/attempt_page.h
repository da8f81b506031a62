// The page Help shows after a failed attempt: what happened on this attempt
// and what to do, then the section of the help page asked for that is about
// that kind of failure, and a link to the whole page.
#pragma once
#include <string>

#include "attempt/attempt_account.h"

namespace corvane::platform::real {

// The page's HTML. `helpPage` is the installed page asked for ("" when there
// is none); the section whose id the account names is taken from it.
std::string AttemptPageHtml(const attempt::Account& account, const std::string& helpPage);

// Writes the page for the current attempt into this user's own runtime
// folder and returns its path; "" when the attempt has nothing to tell or
// the page cannot be written (Help then shows the page asked for).
std::string WriteAttemptPage(const std::string& helpPage);

// What happened on the current attempt and what to do, as plain text for a
// message box; "" when the attempt has nothing to tell.
std::string AttemptInBrief();

}  // namespace corvane::platform::real
