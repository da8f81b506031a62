// version-rc PROGRAM [FILE]: writes (to FILE, else prints) the VERSIONINFO resource of dialgate or readyscan
// from the version record of its resource module.
#include <cstdio>
#include <string>

#include "framework/resources.h"
#include "launcher/resources.h"
#include "precheck/resources.h"

namespace {

// A string literal of a resource script: quotes doubled, backslashes escaped.
std::string Quoted(const std::string& text) {
  // Example: say "hi" becomes "say ""hi""", and a\b becomes "a\\b".
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += "\"\"";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out + "\"";
}

// Writes to stdout, which main has already pointed at FILE when one was given.
void Print(const corvane::res::VersionRecord& v) {
  std::printf("// Written by tools/version-rc from the program's resource module.\n");
  std::printf("1 VERSIONINFO\n");
  std::printf("FILEVERSION %u,%u,%u,%u\n", v.fileVersion[0], v.fileVersion[1], v.fileVersion[2], v.fileVersion[3]);
  std::printf("PRODUCTVERSION %u,%u,%u,%u\n", v.productVersion[0], v.productVersion[1], v.productVersion[2],
              v.productVersion[3]);
  std::printf("FILEFLAGSMASK 0x3f\nFILEFLAGS 0x0\nFILEOS 0x4\nFILETYPE 0x1\nFILESUBTYPE 0x0\n");
  // The block name is the language then the code page, as four hex digits each: language 0x409
  // with code page 1252 gives "040904E4".
  std::printf("BEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"%04X%04X\"\n    BEGIN\n", v.language,
              v.codePage);
  for (const auto& [name, value] : v.strings) {
    std::printf("      VALUE %s, %s\n", Quoted(name).c_str(), Quoted(value).c_str());
  }
  std::printf("    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n");
  // Unlike the block name, Translation prints the language in hex and the code page in decimal.
  std::printf("    VALUE \"Translation\", 0x%X, %u\n  END\nEND\n", v.language, v.codePage);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : "";
  // Redirecting stdout here makes Print's output go to FILE.
  if (argc > 2 && !std::freopen(argv[2], "w", stdout)) {
    std::perror(argv[2]);
    return 1;
  }
  if (program == "dialgate") {
    Print(LauncherResources().version);
  } else if (program == "readyscan") {
    Print(PrecheckResources().version);
  } else {
    std::fprintf(stderr, "usage: version-rc dialgate|readyscan [FILE]\n");
    return 2;
  }
  // The flush reports a failed write to FILE as exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
