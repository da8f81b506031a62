// Whole files as text, read and written by their full paths.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace corvane::basics_test {

inline void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace corvane::basics_test
