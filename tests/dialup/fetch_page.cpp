// The browser of the end-to-end tests: fetches the URL it is started on (an
// http: URL over the network, a file: URL from the disk, as Help gives one)
// and writes the page to OUTPUT (through a temporary name, so a reader never
// sees half a page). Nothing is written when the fetch fails.
//   fetch_page OUTPUT URL
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "http_get.h"

namespace {

// The file a file: URL names, its %XX escapes undone; nothing for other URLs.
// A file that cannot be read gives an empty optional too, and HttpGet then
// fails on the URL.
std::optional<std::string> ReadFileUrl(const std::string& url) {
  const std::string scheme = "file://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  std::string path;
  for (std::size_t i = scheme.size(); i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += url[i];
    }
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fetch_page OUTPUT URL\n");
    return 2;
  }
  std::optional<std::string> page = ReadFileUrl(argv[2]);
  if (!page) page = corvane::dialup::testbed::HttpGet(argv[2]);
  if (!page) return 1;
  std::string output = argv[1];
  std::string temp = output + ".part";
  {
    std::ofstream out(temp, std::ios::binary);
    out << *page;
    if (!out.flush()) return 1;
  }
  return std::rename(temp.c_str(), output.c_str()) == 0 ? 0 : 1;
}
