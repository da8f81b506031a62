// Hive text (.reg files). Properties: no key deeper than a registry holds is
// ever built, the tree can be built and taken down, and every text value read
// comes back the same when written out again by the documented rules (quotes
// around, '\' and '"' escaped with a backslash) and read once more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "platform/hive_registry.h"

namespace {

using namespace corvane::platform;

const char* RootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users: return "HKEY_USERS";
    case RegistryRoot::CurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  return "";
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// One edit written back as a file of its own.
std::string WrittenOut(const RegEdit& edit) {
  std::string text = std::string("REGEDIT4\r\n[") + RootName(edit.key.root);
  for (const std::string& name : edit.key.names) text += "\\" + name;
  const std::string value(edit.data.bytes.begin(), edit.data.bytes.end() - 1);  // without its NUL
  text += "]\r\n" + (edit.valueName.empty() ? std::string("@") : Quoted(edit.valueName)) + "=" +
          Quoted(value) + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const RegScript script = ParseRegFile(std::string_view(reinterpret_cast<const char*>(data), size));
  {
    RegistryHive hive;
    hive.Apply(script);
  }
  for (const RegEdit& edit : script.edits) {
    corvane::fuzz::Check(edit.key.names.size() <= kDeepestRegistryKey, "no key deeper than a registry holds");
    if (edit.action != RegEdit::Action::SetValue || edit.data.type != REG_SZ) continue;
    const std::string text = WrittenOut(edit);
    const RegScript again = ParseRegFile(text);
    const bool same = again.edits.size() == 2 && again.edits[1] == edit;
    if (!same) {
      std::fprintf(stderr, "written out:\n%s\n", text.c_str());
      for (const RegSkippedLine& skipped : again.skipped) std::fprintf(stderr, "skipped %d: %s\n", skipped.line, skipped.reason.c_str());
    }
    corvane::fuzz::Check(same, "a text value survives a round trip");
  }
  return 0;
}
