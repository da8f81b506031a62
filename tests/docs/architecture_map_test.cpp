// docs/ARCHITECTURE.md sends a reader to files and folders by name; a name
// that no longer exists there sends them nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tree-relative paths a Markdown text names in code spans: a span with a
// slash in it and nothing a path of the tree never holds (blanks, absolute
// system paths, environment variables, placeholders).
std::vector<std::string> TreePathsNamedIn(const std::string& markdown) {
  std::vector<std::string> paths;
  std::size_t at = 0;
  while ((at = markdown.find('`', at)) != std::string::npos) {
    const std::size_t end = markdown.find('`', at + 1);
    if (end == std::string::npos) break;
    const std::string span = markdown.substr(at + 1, end - at - 1);
    at = end + 1;
    if (span.find('/') == std::string::npos || span.front() == '/' || span.front() == '~') continue;
    if (span.find_first_of(" $<>*\\\n") != std::string::npos) continue;
    paths.push_back(span);
  }
  return paths;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ArchitectureMap, TakesTheTreePathsOutOfItsCodeSpans) {
  const std::string text =
      "see `dialup/src/slip_codec.cpp` and `framework/fltk/`, not `/etc/corvane/current.cfg`,\n"
      "`$XDG_DATA_HOME/corvane`, `<current folder>\\current.cfg`, `kProbes` or `sudo adduser NAME dip`";
  EXPECT_EQ(TreePathsNamedIn(text), (std::vector<std::string>{"dialup/src/slip_codec.cpp", "framework/fltk/"}));
}

TEST(ArchitectureMap, EveryPathItNamesExists) {
  const fs::path root = CORVANE_SOURCE_DIR;
  const fs::path map = root / "docs" / "ARCHITECTURE.md";
  ASSERT_TRUE(fs::is_regular_file(map)) << map;
  const std::vector<std::string> named = TreePathsNamedIn(ReadFile(map));
  EXPECT_GT(named.size(), 50u) << "the map should name the files it talks about";
  std::set<std::string> missing;
  for (const std::string& path : named) {
    const bool folder = path.back() == '/';
    const fs::path there = root / path;
    if (folder ? !fs::is_directory(there) : !fs::exists(there)) missing.insert(path);
  }
  EXPECT_TRUE(missing.empty()) << [&] {
    std::string list = "named in docs/ARCHITECTURE.md but not in the tree:";
    for (const std::string& path : missing) list += "\n  " + path;
    return list;
  }();
}

TEST(ArchitectureMap, TheReadmeSendsReadersToIt) {
  const std::string readme = ReadFile(fs::path(CORVANE_SOURCE_DIR) / "README.md");
  EXPECT_NE(readme.find("(docs/ARCHITECTURE.md)"), std::string::npos);
}

}  // namespace
