// Dialog templates written by name, as a resource script writes them: each
// control by its kind (the style the resource compiler gives that kind) and
// its place, each dialog by the fields that differ from one to the next.
#pragma once
#include <string>
#include <vector>

#include "framework/resources.h"

namespace corvane::res {

// The styles the resource compiler writes for each kind of control and for
// a modal dialog, built from the window style bits.
namespace style {
inline constexpr DWORD kControl = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kPushButton = kControl | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr DWORD kDefaultPushButton = kControl | WS_TABSTOP | BS_DEFPUSHBUTTON;
inline constexpr DWORD kText = kControl | WS_GROUP | SS_LEFT;
inline constexpr DWORD kCentredText = kControl | WS_GROUP | SS_CENTER;
inline constexpr DWORD kPicture = kControl | SS_BITMAP;
inline constexpr DWORD kEdit = kControl | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
inline constexpr DWORD kModalDialog = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
}  // namespace style

// A control's rectangle in dialog units, in the resource script's order.
struct Place {
  int x, y, cx, cy;
};

ControlTemplate PushButton(int id, std::string text, Place at);
ControlTemplate DefaultPushButton(int id, std::string text, Place at);
ControlTemplate Text(int id, std::string text, Place at);  // left-aligned
ControlTemplate CentredText(int id, std::string text, Place at);
ControlTemplate Bitmap(int id, int bitmapId, Place at);
ControlTemplate Edit(int id, Place at);

// What one modal dialog's template says. Written with designated
// initializers; what is left out takes the value here. Every dialog uses
// the 8-point "MS Sans Serif" of its time, at its top left corner (the
// framework centres it).
struct ModalDialogFields {
  int id = 0;
  WORD language = 0;
  bool extended = false;     // DIALOGEX rather than DIALOG
  DWORD exStyle = 0;         // WS_EX_APPWINDOW: an entry in the task bar
  bool visible = false;      // WS_VISIBLE: shown as soon as it is made
  bool closeBox = true;      // WS_SYSMENU
  int cx = 0;
  int cy = 0;
  std::string caption{};
  std::vector<ControlTemplate> controls{};
};

DialogTemplate ModalDialog(ModalDialogFields fields);

}  // namespace corvane::res
