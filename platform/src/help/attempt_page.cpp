/*
 * Turns the current attempt into an HTML page or a short text. Both WriteAttemptPage and
 * AttemptInBrief first fill in the dial's missing sentence through CurrentWithLinkWords, then ask
 * Explain for an account; no account means nothing to tell. The page puts the escaped account
 * first, then the named section copied raw from the installed help page, then a link to that page.
 * It is written into the runtime directory through a temporary file and a rename.
 */
#include "help/attempt_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "attempt/published_link.h"
#include "dialup/link_record.h"
#include "help/help_page.h"

namespace corvane::platform::real {
namespace {

constexpr const char* kPageName = "/attempt-help.html";

// Only these four characters are replaced, so the account's text shows as text and can sit inside
// a double-quoted attribute.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A file that cannot be opened gives "".
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The <section id="..."> of the page, whole; "" when the page has none.
std::string Section(const std::string& page, const std::string& id) {
  // The closing quote is part of the pattern, so the id "dial" does not match a section with the
  // id "dial-up". The section ends at the first </section> after it.
  const std::size_t start = page.find("<section id=\"" + id + "\"");
  if (start == std::string::npos) return {};
  const std::size_t end = page.find("</section>", start);
  if (end == std::string::npos) return {};
  return page.substr(start, end + std::string("</section>").size() - start);
}

// Written beside its final name and renamed into place, so a browser never
// reads half a page; the folder is this user's own.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string temp = path + ".part";
  // O_NOFOLLOW makes the open fail if the .part name is a symbolic link, and O_TRUNC replaces
  // whatever an earlier try left.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A write error or a zero-byte write stops the loop, and the short count below then counts as
    // a failure.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = ::close(fd) == 0 && done == text.size();
  // On failure the partial file is removed and the old page, if any, is left in place.
  if (written && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace

std::string AttemptPageHtml(const attempt::Account& account, const std::string& helpPage) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\">"
      "<title>Why the connection failed</title></head>\n<body>\n";
  html += "<h1>" + Escaped(account.happened) + "</h1>\n";
  for (const std::string& detail : account.details) html += "<p>" + Escaped(detail) + "</p>\n";
  html += "<h2>What to do</h2>\n<p>" + Escaped(account.fix) + "</p>\n<hr>\n";
  if (!helpPage.empty()) {
    // The section is copied as HTML, unescaped; when the page has no such id, only a line break is
    // added.
    html += Section(ReadAll(helpPage), account.section) + "\n";
    // The href uses FileUrl's escaping, while the visible text uses HTML escaping.
    html += "<p>The whole help page: <a href=\"" + FileUrl(helpPage) + "\">" + Escaped(helpPage) +
            "</a></p>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}

std::string WriteAttemptPage(const std::string& helpPage) {
  const auto account = attempt::Explain(attempt::CurrentWithLinkWords());
  if (!account) return {};
  const std::string dir = corvane::dialup::RuntimeDirectory();
  if (dir.empty()) return {};
  const std::string path = dir + kPageName;
  // The path is returned only when the whole page was written and renamed.
  return WriteWhole(path, AttemptPageHtml(*account, helpPage)) ? path : std::string();
}

std::string AttemptInBrief() {
  const auto account = attempt::Explain(attempt::CurrentWithLinkWords());
  // The brief text is the headline and the fix on two lines.
  return account ? account->happened + "\n" + account->fix : std::string();
}

}  // namespace corvane::platform::real
