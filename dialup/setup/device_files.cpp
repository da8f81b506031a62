/*
 * Builds new texts for the system phonebook and the launcher's settings template from their
 * current texts, then replaces both files. WriteDeviceFiles first makes the folders and reads both
 * files. It then stages the new phonebook in a PendingFile and runs the trusted-phonebook lookup
 * on that staged copy. Only after that does it stage the template and commit the two, phonebook
 * first. Any failure before the first Commit returns before Commit is called on either file.
 */
#include "device_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "profile/profile_text.h"
#include "system_file.h"
#include "trusted_phonebook.h"

namespace corvane::setup {
namespace {

using platform::real::WithProfileValue;

// Everything before the last slash, or "/" when there is none or only the leading one:
// "/etc/corvane/phonebook.ini" gives "/etc/corvane", and "/x" gives "/".
std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// A new file starts with a line of its own, so the lines added after it end
// as Unix files do.
std::string Started(const std::string& text, const char* firstLine) {
  return text.empty() ? std::string(firstLine) + "\n" : text;
}

// The entry as the privileged link would read it from the file about to
// become the system phonebook.
std::string LinkWouldRefuse(const std::string& phonebook, const DeviceSettings& s) {
  // The lookup reads the staged file, so it checks exactly the text that would be committed. A
  // missing or refused entry returns the lookup's own message.
  dialup::Lookup found = dialup::FindEntryInTrustedPhonebook(s.entry, phonebook);
  if (!found.entry) return found.problem;
  const dialup::Entry& e = *found.entry;
  // Every field must read back equal to what was written, so a value the profile text could not
  // hold unchanged is caught here rather than when a user dials.
  if (e.device != s.port || e.speed != s.speed || e.local != s.local || e.remote != s.device)
    return "the phonebook's entry [" + s.entry + "] does not read back as written";
  return {};
}

}  // namespace

std::string PhonebookWithEntry(const std::string& text, const DeviceSettings& s) {
  // All four keys go into the section named by s.entry, one call each. The speed is stored as
  // decimal text, so 115200 becomes "115200".
  std::string book = Started(text, "; Dial-up entries; see corvane-phonebook(5).");
  book = WithProfileValue(book, s.entry, "device", s.port);
  book = WithProfileValue(book, s.entry, "speed", std::to_string(s.speed));
  book = WithProfileValue(book, s.entry, "local", s.local);
  return WithProfileValue(book, s.entry, "remote", s.device);
}

std::string TemplateWithDevice(const std::string& text, const DeviceSettings& s) {
  std::string settings = Started(text, "; Settings of dialgate; see dialgate(1).");
  settings = WithProfileValue(settings, "init", "connName", s.entry);
  settings = WithProfileValue(settings, "init", "DevIP", s.device);
  return WithProfileValue(settings, "init", "DevURL", "http://" + s.device + "/");
}

std::string WriteDeviceFiles(const DeviceSettings& settings, const SystemFiles& files) {
  // Both folders are made first, with mode 0755. One that already exists is accepted, but any
  // other mkdir failure stops here, including a missing parent, since mkdir is not recursive.
  for (const std::string& file : {files.phonebook, files.settingsTemplate}) {
    std::string folder = FolderOf(file);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
      return "cannot make " + folder + ": " + std::strerror(errno);
  }
  std::string bookText, templateText, problem;
  // Both current texts are read before anything is staged. The message of the first read that
  // fails is what gets returned.
  if (!ReadSystemFile(files.phonebook, bookText, problem) ||
      !ReadSystemFile(files.settingsTemplate, templateText, problem))
    return problem;
  PendingFile book(files.phonebook);
  PendingFile settingsTemplate(files.settingsTemplate);
  // Prepare stages the new phonebook without replacing the real one, so the check below has a file
  // to read.
  if (problem = book.Prepare(PhonebookWithEntry(bookText, settings)); !problem.empty()) return problem;
  // On a refusal, the function returns before the template is even staged.
  if (problem = LinkWouldRefuse(book.temporaryPath(), settings); !problem.empty()) {
    // Said of the file it will be, not of the temporary one.
    for (auto at = problem.find(book.temporaryPath()); at != std::string::npos; at = problem.find(book.temporaryPath()))
      problem.replace(at, book.temporaryPath().size(), files.phonebook);
    return "nothing written: the connection program would refuse the entry: " + problem;
  }
  if (problem = settingsTemplate.Prepare(TemplateWithDevice(templateText, settings)); !problem.empty())
    return problem;
  // The phonebook is committed first. If that commit fails, the template's staged text is never
  // committed.
  if (problem = book.Commit(); !problem.empty()) return problem;
  return settingsTemplate.Commit();
}

}  // namespace corvane::setup
