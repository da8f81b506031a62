// A message box whose text and caption are both string resources, the way
// every fixed message of the two programs is shown.
#pragma once
#include "framework/afxwin.h"

// Loads strings `textId` and `captionId` and shows them in a message box of
// `type`, owned by `owner` (nullptr: a box of its own). The button pressed.
int ShowStringMessage(CWnd* owner, UINT textId, UINT captionId, UINT type);
