// The resource module a program links: dialog templates, string table,
// pictures and version record, as data. Sizes are dialog units.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "win32/styles.h"

constexpr int IDC_STATIC = -1;

namespace corvane::res {

enum class ControlKind { PushButton, Static, Picture, Edit };

struct ControlTemplate {
  int id;
  ControlKind kind;
  std::string text;  // the picture's resource id for a Picture (its text is "#134" in a script)
  DWORD style;
  int x, y, cx, cy;
  int imageId = 0;  // bitmap shown by a Picture control

  bool IsDefaultButton() const {
    return kind == ControlKind::PushButton && (style & 0xF) == BS_DEFPUSHBUTTON;
  }
  bool IsCentred() const { return kind == ControlKind::Static && (style & SS_TYPEMASK) == SS_CENTER; }
  bool IsTabStop() const { return (style & WS_TABSTOP) != 0; }
};

struct DialogTemplate {
  int id;
  bool extended;  // DIALOGEX
  WORD language;
  DWORD style;
  DWORD exStyle;
  DWORD helpId;
  int x, y, cx, cy;
  std::string caption;
  std::string fontName;
  int pointSize;
  int fontWeight;
  bool italic;
  int charset;
  std::vector<ControlTemplate> controls;

  bool HasCloseBox() const { return (style & WS_SYSMENU) != 0; }
  bool VisibleAtCreation() const { return (style & WS_VISIBLE) != 0; }
  bool WantsTaskbarEntry() const { return (exStyle & WS_EX_APPWINDOW) != 0; }
  const ControlTemplate* FindControl(int controlId) const;
};

struct StringEntry {
  UINT id;
  std::string text;
};

// A picture kept as the bytes of its file (.ico or .bmp).
struct Picture {
  int id;
  WORD language;
  const unsigned char* bytes;
  std::size_t size;
};

struct VersionRecord {
  WORD fileVersion[4];
  WORD productVersion[4];
  WORD language;
  WORD codePage;
  std::vector<std::pair<std::string, std::string>> strings;  // name, value
};

struct ResourceModule {
  std::string name;
  std::vector<DialogTemplate> dialogs;
  WORD stringLanguage;
  std::vector<StringEntry> strings;
  std::vector<Picture> icons;
  std::vector<Picture> bitmaps;
  VersionRecord version;

  const DialogTemplate* FindDialog(int templateId) const;
  const std::string* FindString(UINT stringId) const;
  const Picture* FindIcon(int iconId) const;
  const Picture* FindBitmap(int bitmapId) const;
};

// The module that holds the running program's resources. A program installs
// its own at static initialisation with a ScopedModule that lives as long as
// the program; tests install another for a scope the same way.
const ResourceModule* CurrentModule();

// Makes `module` the current one for the lifetime of this object, then puts
// back the one that was current before.
class ScopedModule {
 public:
  explicit ScopedModule(const ResourceModule& module);
  ~ScopedModule();
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;

 private:
  const ResourceModule* saved_;
};

}  // namespace corvane::res
