/*
 * Serialises a resource dialog template into the in-memory layout the system's dialog functions
 * read. Words collects 16-bit words, and Header writes the dialog's own fields into it. Item then
 * appends one aligned record per control, and DialogTemplateImage runs these steps in that order.
 * Utf16FromUtf8 converts every caption, font name and control text on the way.
 */
#include "dialog_template_image.h"

namespace corvane::win32ui {
namespace {

// Predefined window classes, by their ordinal in a template.
constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kEditClass = 0x0081;
constexpr std::uint16_t kStaticClass = 0x0082;
constexpr DWORD kVisible = 0x10000000;  // WS_VISIBLE
constexpr DWORD kSetFont = 0x40;        // DS_SETFONT

// Words are appended low half first: Dword writes bits 0 to 15 before 16 to 31. Short stores a
// signed value in two's complement, so -1 becomes 0xFFFF.
class Words {
 public:
  void Word(std::uint16_t w) { words_.push_back(w); }
  void Dword(std::uint32_t d) {
    Word(static_cast<std::uint16_t>(d & 0xFFFF));
    Word(static_cast<std::uint16_t>(d >> 16));
  }
  void Short(int v) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
  void Text(const std::string& text) {
    for (char16_t c : Utf16FromUtf8(text)) Word(c);
    Word(0);
  }
  // The leading 0xFFFF tells the reader that a number follows instead of a class name.
  void Ordinal(std::uint16_t ordinal) {
    Word(0xFFFF);
    Word(ordinal);
  }
  // Pads to an even word count, which is DWORD alignment measured from the start of the buffer.
  void AlignToDword() {
    if (words_.size() % 2) Word(0);
  }
  std::vector<std::uint16_t> Take() { return std::move(words_); }

 private:
  std::vector<std::uint16_t> words_;
};

std::uint16_t ClassOf(res::ControlKind kind) {
  switch (kind) {
    case res::ControlKind::PushButton: return kButtonClass;
    case res::ControlKind::Edit: return kEditClass;
    case res::ControlKind::Static:
    case res::ControlKind::Picture: return kStaticClass;
  }
  return kStaticClass;
}

void Header(Words& out, const res::DialogTemplate& dialog) {
  const DWORD style = dialog.style & ~kVisible;
  const auto count = static_cast<std::uint16_t>(dialog.controls.size());
  // An extended header begins with version 1 and the 0xFFFF signature, then puts help id and
  // extended style before the style. A classic header has just the style, then the extended style.
  if (dialog.extended) {
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature
    out.Dword(dialog.helpId);
    out.Dword(dialog.exStyle);
    out.Dword(style);
  } else {
    out.Dword(style);
    out.Dword(dialog.exStyle);
  }
  out.Word(count);
  out.Short(dialog.x);
  out.Short(dialog.y);
  out.Short(dialog.cx);
  out.Short(dialog.cy);
  out.Word(0);  // no menu
  out.Word(0);  // the dialog class
  out.Text(dialog.caption);
  // The font fields exist only when DS_SETFONT is in the style. In the extended layout, one word
  // packs italic in the low byte and the charset in the high byte, so italic with charset 1 gives
  // 0x0101.
  if (style & kSetFont) {
    out.Short(dialog.pointSize);
    if (dialog.extended) {
      out.Word(static_cast<std::uint16_t>(dialog.fontWeight));
      out.Word(static_cast<std::uint16_t>((dialog.italic ? 1 : 0) | (dialog.charset << 8)));
    }
    out.Text(dialog.fontName);
  }
}

void Item(Words& out, const res::DialogTemplate& dialog, const res::ControlTemplate& control) {
  out.AlignToDword();
  if (dialog.extended) {
    out.Dword(0);  // help id
    out.Dword(0);  // extended style
    out.Dword(control.style);
  } else {
    out.Dword(control.style);
    out.Dword(0);
  }
  out.Short(control.x);
  out.Short(control.y);
  out.Short(control.cx);
  out.Short(control.cy);
  // The control id is a DWORD in the extended layout and a WORD in the classic one.
  if (dialog.extended) {
    out.Dword(static_cast<std::uint32_t>(control.id));
  } else {
    out.Word(static_cast<std::uint16_t>(control.id));
  }
  out.Ordinal(ClassOf(control.kind));
  out.Text(control.kind == res::ControlKind::Picture ? "" : control.text);
  out.Word(0);  // no creation data
}

}  // namespace

std::vector<std::uint16_t> DialogTemplateImage(const res::DialogTemplate& dialog) {
  Words out;
  Header(out, dialog);
  for (const res::ControlTemplate& control : dialog.controls) Item(out, dialog, control);
  return out.Take();
}

std::u16string Utf16FromUtf8(const std::string& text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte sets how many continuation bytes follow; a stray continuation byte as lead
    // gives -1. For example, 0xC3 gives 1, and 0xC3 0xA9 yields (0x03 << 6) | 0x29 = 0xE9.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    char32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool valid = extra >= 0;
    for (int k = 1; valid && k <= extra; ++k) {
      if (i + k >= text.size()) { valid = false; break; }
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) { valid = false; break; }
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // valid is tested first, so kLeast is indexed only with 0 to 3. An overlong 0xC0 0x80 is
    // rejected because it gives code 0, below 0x80.
    if (valid && (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
    if (!valid) {
      out.push_back(u'\uFFFD');
      // A bad sequence consumes only its lead byte, so the next byte is read as a new lead.
      ++i;
      continue;
    }
    // U+1F600 becomes 0xF600 after the subtraction, giving the pair 0xD83D, 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace corvane::win32ui
