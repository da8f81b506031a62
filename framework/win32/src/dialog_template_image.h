// A dialog template of the resource module laid out as the system reads one
// from memory (DLGTEMPLATE, or DLGTEMPLATEEX for an extended template), for
// CreateDialogIndirectParam. Made from the same data every window system
// draws from; the system then makes the controls, fonts and keyboard rules.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/resources.h"

namespace corvane::win32ui {

// The template as 16-bit words (the layout is WORD-based and the buffer
// WORD-aligned; the system wants DWORD alignment of each item, which the
// layout keeps relative to the start). The dialog's WS_VISIBLE is left out:
// the framework shows a dialog once it has initialised it. A picture
// control gets no resource name: its bitmap is set after creation.
std::vector<std::uint16_t> DialogTemplateImage(const res::DialogTemplate& dialog);

// UTF-8 text as the UTF-16 the templates hold (without a terminator).
// Malformed bytes become U+FFFD.
std::u16string Utf16FromUtf8(const std::string& text);

}  // namespace corvane::win32ui
