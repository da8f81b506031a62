/*
 * Builds dialog templates in code. Helpers make each kind of control with its standard style, and
 * ModalDialog fills the dialog fields from a small set of options, fixing the font, help id and
 * position. Controls keep the order given, which is the order FirstTabStop searches.
 */
#include "framework/template_builder.h"

#include <utility>

namespace corvane::res {
namespace {

ControlTemplate Control(int id, ControlKind kind, std::string text, DWORD style, Place at, int imageId = 0) {
  // The positional order must match ControlTemplate's fields; imageId defaults to 0 for controls
  // without a picture.
  return {id, kind, std::move(text), style, at.x, at.y, at.cx, at.cy, imageId};
}

}  // namespace

ControlTemplate PushButton(int id, std::string text, Place at) {
  return Control(id, ControlKind::PushButton, std::move(text), style::kPushButton, at);
}

ControlTemplate DefaultPushButton(int id, std::string text, Place at) {
  return Control(id, ControlKind::PushButton, std::move(text), style::kDefaultPushButton, at);
}

ControlTemplate Text(int id, std::string text, Place at) {
  return Control(id, ControlKind::Static, std::move(text), style::kText, at);
}

ControlTemplate CentredText(int id, std::string text, Place at) {
  return Control(id, ControlKind::Static, std::move(text), style::kCentredText, at);
}

ControlTemplate Bitmap(int id, int bitmapId, Place at) {
  // Pictures carry no text; the image is named by bitmapId.
  return Control(id, ControlKind::Picture, "", style::kPicture, at, bitmapId);
}

ControlTemplate Edit(int id, Place at) { return Control(id, ControlKind::Edit, "", style::kEdit, at); }

DialogTemplate ModalDialog(ModalDialogFields fields) {
  DialogTemplate dialog;
  dialog.id = fields.id;
  dialog.extended = fields.extended;
  dialog.language = fields.language;
  // Each option adds one bit: visible adds WS_VISIBLE, and closeBox adds WS_SYSMENU.
  dialog.style = style::kModalDialog | (fields.visible ? WS_VISIBLE : 0) | (fields.closeBox ? WS_SYSMENU : 0);
  dialog.exStyle = fields.exStyle;
  dialog.helpId = 0;
  dialog.x = 0;
  // Position stays 0,0 because OpenWindow centres every dialog it opens.
  dialog.y = 0;
  dialog.cx = fields.cx;
  dialog.cy = fields.cy;
  dialog.caption = std::move(fields.caption);
  dialog.fontName = "MS Sans Serif";
  dialog.pointSize = 8;
  dialog.fontWeight = 0;
  dialog.italic = false;
  dialog.charset = 1;  // DEFAULT_CHARSET
  dialog.controls = std::move(fields.controls);
  return dialog;
}

}  // namespace corvane::res
