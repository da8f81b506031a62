/*
 * Shows a message box whose text and caption both come from string resources, owned by a window
 * when one is given.
 */
#include "shared/string_message.h"

int ShowStringMessage(CWnd* owner, UINT textId, UINT captionId, UINT type) {
  CString text;
  CString caption;
  text.LoadString(textId);
  caption.LoadString(captionId);
  if (owner) return owner->MessageBox(text, caption, type);
  return MessageBoxA(nullptr, text, caption, type);
}
