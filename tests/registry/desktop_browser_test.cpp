// The desktop's default browser: mimeapps.list defaults, desktop entries and
// their Exec lines, in a desktop made of temporary directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/desktop_browser.h"
#include "platform/hive_registry.h"
#include "process/command_line.h"
#include "temp_dir.h"
#include "win32/windows.h"

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

// Fixture whose DesktopEnvironment points every config, data and program folder at a fresh
// temporary root, so each lookup sees only the files a test writes there.
class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() {
    desktop.configHome = root_ / "config";
    desktop.configDirs = {root_ / "xdg"};
    desktop.dataHome = root_ / "local";
    desktop.dataDirs = {root_ / "share"};
    desktop.programSearchPath = {root_ / "bin"};
    desktop.browserAlternative = root_ / "x-www-browser";  // absent unless a test makes it
    fs::create_directories(root_ / "bin");
  }
  // Parent folders are made first because the stream does not create them; binary mode keeps each
  // "\n" as written.
  void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // Writes a bare shell script into the search-path folder and makes it owner-executable, so
  // entries that name it count as installed; the full path is returned for tests that link to it.
  fs::path Program(const std::string& name) {
    const fs::path file = root_ / "bin" / name;
    Write(file, "#!/bin/sh\n");
    fs::permissions(file, fs::perms::owner_all);
    return file;
  }
  // Adds the group header, Type=Application and a Name, so a test supplies only the Exec, TryExec
  // or Hidden lines that matter to it.
  void Entry(const fs::path& applications, const std::string& id, const std::string& body) {
    Write(applications / id, "[Desktop Entry]\nType=Application\nName=x\n" + body);
  }
  // Every list also names decoy.desktop for text/html under [Added Associations]; the expectations
  // show that only [Default Applications] picks the browser.
  void Defaults(const fs::path& list, const std::string& lines) {
    Write(list, "[Added Associations]\ntext/html=decoy.desktop;\n[Default Applications]\n" + lines);
  }
  // The open command expected for an Exec line with a single %u or %U: the absolute program path
  // in quotes, then "%1" in quotes.
  std::string Command(const std::string& program) { return "\"" + (root_ / "bin" / program).string() + "\" \"%1\""; }

  corvane::testing::TempDir scratch_;
  // Declared after scratch_ so it is initialised from the temporary folder that already exists.
  const fs::path root_{scratch_.Path()};
  DesktopEnvironment desktop;
};

TEST_F(DesktopTest, TheDocumentTypeCountsBeforeTheHttpHandlerAndTheFirstInstalledEntryWins) {
  Program("firefox");
  Program("chromium");
  Entry(root_ / "share/applications", "firefox.desktop", "Exec=firefox %u\n");
  Entry(root_ / "share/applications", "chromium.desktop", "Exec=chromium %U\n");
  // decoy's Exec has no field code, so its command would lack "%1"; the expectation below
  // therefore shows it was never used.
  Entry(root_ / "share/applications", "decoy.desktop", "Exec=firefox\n");
  Defaults(desktop.configHome / "mimeapps.list",
           "x-scheme-handler/http=chromium.desktop\nTEXT/HTML=missing.desktop; firefox.desktop;\n");
  // TEXT/HTML matches text/html regardless of case, outranks the http scheme handler, and
  // missing.desktop gives way to the next listed entry.
  EXPECT_EQ(DesktopBrowserCommand(desktop), Command("firefox"));

  Defaults(desktop.configHome / "mimeapps.list", "x-scheme-handler/http=chromium.desktop\n");
  EXPECT_EQ(DesktopBrowserCommand(desktop), Command("chromium")) << "the http handler when no document default";
}

TEST_F(DesktopTest, ListsCountInTheirOrderOfPriority) {
  // Each entry lives in the data folder; only the list that names it changes, and each newly
  // written list must outrank the ones before it.
  for (const char* name : {"user", "system", "gnome", "data"}) {
    Program(name);
    Entry(root_ / "share/applications", std::string(name) + ".desktop", std::string("Exec=") + name + " %u\n");
  }
  Defaults(root_ / "share/applications/mimeapps.list", "text/html=data.desktop\n");
  EXPECT_EQ(DesktopBrowserCommand(desktop), Command("data"));
  Defaults(root_ / "xdg/mimeapps.list", "text/html=system.desktop\n");
  EXPECT_EQ(DesktopBrowserCommand(desktop), Command("system"));
  Defaults(desktop.configHome / "mimeapps.list", "text/html=user.desktop\n");
  EXPECT_EQ(DesktopBrowserCommand(desktop), Command("user"));
  // The first desktop name, ubuntu, has no list of its own, so gnome-mimeapps.list, matched in
  // lower case, is the one above the plain user list.
  desktop.currentDesktops = {"ubuntu", "GNOME"};
  Defaults(desktop.configHome / "gnome-mimeapps.list", "text/html=gnome.desktop\n");
  EXPECT_EQ(DesktopBrowserCommand(desktop), Command("gnome"));
}

// An entry that is hidden, not installed or not an application gives way to
// the next one listed; a vendor prefix may be a subdirectory.
TEST_F(DesktopTest, SkipsEntriesThatCannotStartABrowser) {
  Program("good");
  const fs::path apps = root_ / "local/applications";
  Entry(apps, "hidden.desktop", "Exec=good %u\nHidden=true\n");
  Entry(apps, "notinstalled.desktop", "Exec=absent %u\n");
  Entry(apps, "tryexec.desktop", "TryExec=absent\nExec=good %u\n");
  Entry(apps, "badquote.desktop", "Exec=\"good %u\n");
  Write(apps / "link.desktop", "[Desktop Entry]\nType=Link\nExec=good %u\n");
  Entry(apps / "vendor", "good.desktop", "Exec=good --new-window %u\n");
  Defaults(desktop.configHome / "mimeapps.list",
           "text/html=hidden.desktop;notinstalled.desktop;tryexec.desktop;badquote.desktop;link.desktop;"
           "../escape.desktop;vendor-good.desktop\n");
  // --new-window has no blank and stays unquoted, while the program path and %1 are quoted.
  EXPECT_EQ(DesktopBrowserCommand(desktop), "\"" + (root_ / "bin/good").string() + "\" --new-window \"%1\"");
}

// The dashes of an ID may stand for subdirectories, but never for a climb out
// of the applications folder: a planted entry beside it is not found.
TEST_F(DesktopTest, IdsNeverNameAFileOutsideTheApplicationsFolders) {
  Program("good");
  Program("evil");
  const fs::path apps = root_ / "local/applications";
  Entry(apps / "vendor", "good.desktop", "Exec=good %u\n");
  Entry(root_ / "local/elsewhere", "evil.desktop", "Exec=evil %u\n");
  Entry(root_ / "local", "evil.desktop", "Exec=evil %u\n");
  // Read as subdirectories, vendor-..-..-elsewhere-evil.desktop would reach
  // local/elsewhere/evil.desktop, and ..-evil.desktop would reach local/evil.desktop; both files
  // are planted there.
  Defaults(desktop.configHome / "mimeapps.list",
           "text/html=vendor-..-..-elsewhere-evil.desktop;vendor-.-..-evil.desktop;..-evil.desktop;"
           "vendor-good.desktop\n");
  EXPECT_EQ(DesktopBrowserCommand(desktop), Command("good"));
}

TEST_F(DesktopTest, FallsBackToTheBrowserAlternativeAndElseFindsNone) {
  // With no list, no entry and no alternative link, no browser is found at all.
  EXPECT_EQ(DesktopBrowserCommand(desktop), std::nullopt);
  const fs::path real = Program("real-browser");
  fs::create_directories(root_ / "alternatives");
  fs::create_symlink(real, root_ / "alternatives/x-www-browser");
  // Two links lead to the script; the expected command names the final target in bin, so the chain
  // is followed to its end.
  fs::create_symlink(root_ / "alternatives/x-www-browser", desktop.browserAlternative);
  EXPECT_EQ(DesktopBrowserCommand(desktop), Command("real-browser"));
}

TEST(DesktopExec, AppliesFieldCodesAndQuoting) {
  using Args = std::vector<std::string>;
  const struct {
    const char* exec;
    std::optional<Args> args;
  } cases[] = {
      {"firefox %u", Args{"firefox", "%1"}},
      {"browser --new-window %U", Args{"browser", "--new-window", "%1"}},
      {"viewer %f", Args{"viewer", "%1"}},
      {"viewer %F", Args{"viewer", "%1"}},
      {"browser --url=%u", Args{"browser", "--url=%1"}},
      {"browser %i %c %k --private", Args{"browser", "--private"}},
      {"browser 100%%", Args{"browser", "100%"}},
      {"\"/opt/my browser/run\" %u", Args{"/opt/my browser/run", "%1"}},
      {"sh -c \"echo \\\\$HOME \\\\\\\\x\"", Args{"sh", "-c", "echo $HOME \\x"}},
      {"browser\\s--flag", Args{"browser", "--flag"}},
      {"\"open", std::nullopt},
      {"", std::nullopt},
      {"%i", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandDesktopExec(c.exec), c.args) << c.exec;
}

// The open command must split back, by the rules WinExec uses, into exactly
// the arguments of the Exec line.
TEST(DesktopExec, JoinedCommandLinesSplitBackIntoTheSameArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"/usr/bin/firefox", "%1"},
      {"/opt/my browser/run", "--name=a b", "%1"},
      {"/bin/b", "say \"hi\"", "C:\\dir\\", "back\\\\slash\"", ""},
      {"/bin/b", "tab\there", "%1"},
  };
  // Each case includes the awkward pieces for the split rules: embedded quotes, a trailing
  // backslash, backslashes before a quote, an empty argument and a tab.
  for (const auto& arguments : cases) {
    const std::string line = JoinWindowsCommandLine(arguments);
    EXPECT_EQ(real::SplitCommandLine(line), arguments) << line;
  }
  // An argument with no blank or quote is left bare; the program path and %1 are always quoted.
  EXPECT_EQ(JoinWindowsCommandLine({"/usr/bin/firefox", "--new-window", "%1"}),
            "\"/usr/bin/firefox\" --new-window \"%1\"");
}

// Sets environment variables for a scope and puts the old values back.
class ScopedEnvironment {
 public:
  // The earlier value, or its absence, is recorded before the change, so the destructor can
  // restore it.
  void Set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    Apply(name, value);
  }
  ~ScopedEnvironment() {
    // Restores in reverse order, so a name set twice ends with the value it had before the first
    // Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
  }

 private:
  static void Apply(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Holds the name pointers exactly as given; they are not copied.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DesktopTest, ReadsTheXdgDirectoriesFromTheEnvironment) {
  ScopedEnvironment environment;
  // Relative XDG_DATA_DIRS entries are dropped, an unset XDG_CONFIG_DIRS falls back to /etc/xdg,
  // and an unset XDG_DATA_HOME falls back to HOME/.local/share.
  environment.Set("HOME", root_.string());
  environment.Set("XDG_CONFIG_HOME", (root_ / "config").string());
  environment.Set("XDG_DATA_DIRS", "relative/ignored:" + (root_ / "share").string());
  environment.Set("XDG_CURRENT_DESKTOP", "KDE:GNOME");
  environment.Set("XDG_CONFIG_DIRS", std::nullopt);
  environment.Set("XDG_DATA_HOME", std::nullopt);
  environment.Set("PATH", (root_ / "bin").string());
  const DesktopEnvironment found = DesktopEnvironment::FromProcess();
  EXPECT_EQ(found.configHome, root_ / "config");
  EXPECT_EQ(found.dataDirs, std::vector<fs::path>{root_ / "share"});
  EXPECT_EQ(found.configDirs, std::vector<fs::path>{"/etc/xdg"});
  EXPECT_EQ(found.dataHome, root_ / ".local/share");
  EXPECT_EQ(found.currentDesktops, (std::vector<std::string>{"KDE", "GNOME"}));

  Program("surf");
  Entry(root_ / "share/applications", "surf.desktop", "Exec=surf %u\n");
  // The list is named after KDE, the first desktop in XDG_CURRENT_DESKTOP, in lower case.
  Defaults(root_ / "config/kde-mimeapps.list", "text/html=surf.desktop\n");
  EXPECT_EQ(DesktopBrowserCommand(found), Command("surf"));
}

// HKEY_CLASSES_ROOT answers .html from the desktop only where no hive
// defines it.
TEST_F(DesktopTest, TheRegistryAnswersHtmlFromTheDesktopWhereNoHiveDefinesIt) {
  Program("firefox");
  Entry(root_ / "share/applications", "firefox.desktop", "Exec=firefox %u\n");
  Defaults(desktop.configHome / "mimeapps.list", "text/html=firefox.desktop\n");
  // Follows the Windows chain: the default value of .html names a class, and that class's
  // shell\open\command default holds the command. Each missing key becomes a marker string.
  auto command = [](const std::vector<fs::path>& hives, const DesktopEnvironment& desktop) {
    HiveRegistry registry(hives, desktop);
    ScopedService<Registry> use(registry);
    HKEY html = nullptr;
    char text[256] = "";
    DWORD size = sizeof text;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, ".html", 0, KEY_READ, &html)) return std::string("no .html");
    RegQueryValueExA(html, "", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(html);
    HKEY open = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (std::string(text) + "\\shell\\open\\command").c_str(), 0, KEY_READ, &open)) {
      return std::string("no command");
    }
    // The size is reset because the first query replaced it with the length of the class name.
    size = sizeof text;
    RegQueryValueExA(open, "", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(open);
    return std::string(text);
  };
  const fs::path other = root_ / "other.reg";
  Write(other, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\n");
  // This hive defines no .html, so the desktop's default browser answers for it.
  EXPECT_EQ(command({other}, desktop), Command("firefox"));

  const fs::path own = root_ / "own.reg";
  Write(own, "REGEDIT4\n[HKEY_CLASSES_ROOT\\.html]\n@=\"mine\"\n"
             "[HKEY_CLASSES_ROOT\\mine\\shell\\open\\command]\n@=\"/bin/mine %1\"\n");
  // A hive that defines .html takes precedence over the desktop's answer.
  EXPECT_EQ(command({own}, desktop), "/bin/mine %1");

  desktop.dataDirs.clear();  // the desktop names nothing installed
  // firefox.desktop lives only in the cleared data folder, so the desktop has no browser and .html
  // does not exist.
  EXPECT_EQ(command({other}, desktop), "no .html");
}

}  // namespace
}  // namespace corvane::platform
