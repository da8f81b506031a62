/*
 * Builds a message box from the dialog font's base units and runs it modally until its
 * MessageBoxAnswer has a result. MessageBoxWindow passes Escape, Enter and the close box to the
 * answer, and OnChoice passes a button's click, using the button's argument() as the result.
 * RunMessageBox measures the text, lays out the text and a centred row of buttons, and shows the
 * box through PutOnScreen as a modal window. It then waits in Fl::wait and withdraws the box
 * before the stack-owned window is destroyed.
 */
#include "message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

#include "controls.h"
#include "win32/user.h"
#include "window_on_screen.h"

namespace corvane::ui::fltkws {
namespace {

// Reports keys, buttons and the close box to the framework's answer.
class MessageBoxWindow : public Fl_Double_Window {
 public:
  MessageBoxWindow(int w, int h, const std::string& caption, MessageBoxAnswer& answer)
      : Fl_Double_Window(w, h), answer_(answer) {
    copy_label(caption.c_str());
    callback(&MessageBoxWindow::OnClose, this);
  }
  MessageBoxAnswer& Answer() { return answer_; }

 protected:
  int handle(int event) override {
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && HandleKey()) return 1;
    return Fl_Double_Window::handle(event);
  }

 private:
  bool HandleKey() {
    const Session* session = Session::Current();
    // Shortcut events also reach windows that did not get the key, so a key is handled only when
    // the session says it was sent to this box; with no session, every key is handled.
    if (session && session->KeyWindow() != this) return false;
    switch (Fl::event_key()) {
      case FL_Escape:
        answer_.OnEscape();
        return true;
      case FL_Enter:
      case FL_KP_Enter: {
        const Fl_Widget* focus = Fl::focus();
        // Enter answers with the focused button's result, or with 0 when the focus is outside this
        // box.
        answer_.OnEnter(focus && focus->window() == this ? static_cast<int>(focus->argument()) : 0);
        return true;
      }
      default:
        return false;
    }
  }

  static void OnClose(Fl_Widget*, void* data) {
    static_cast<MessageBoxWindow*>(data)->answer_.OnCloseBox();
  }

  MessageBoxAnswer& answer_;
};

// The button's argument() is its result; FLTK keeps it in the slot of the
// callback data, so the box is found through the window.
void OnChoice(Fl_Widget* widget, void*) {
  if (auto* box = dynamic_cast<MessageBoxWindow*>(widget->window()))
    box->Answer().OnButton(static_cast<int>(widget->argument()));
}

}  // namespace

void RunMessageBox(Session& session, Fl_Window* owner, const std::string& text,
                   const std::string& caption, MessageBoxAnswer& answer) {
  const std::vector<MessageBoxButton>& buttons = answer.Buttons();
  const DialogFont& font = session.Font(8);
  const BaseUnits& u = font.units;

  int screenX, screenY, screenW, screenH;
  Fl::screen_xywh(screenX, screenY, screenW, screenH, 0);
  const int margin = u.ToPixelsX(8);
  const int buttonW = u.ToPixelsX(50), buttonH = u.ToPixelsY(14), gap = u.ToPixelsX(4);
  // Buttons with one gap between each pair: for 2 buttons of 75 pixels with a gap of 6, the row is
  // 2 * 81 - 6 = 156 pixels wide.
  const int buttonsW = static_cast<int>(buttons.size()) * (buttonW + gap) - gap;

  // Lines wrap at about 60 average characters, never wider than most of the
  // screen; the box is wide enough for its buttons and its caption.
  const int wrapWidth = std::min(60 * u.x, screenW * 5 / 8);
  fl_font(font.face, font.pixels);
  int textW = wrapWidth, textH = 0;
  // With textW preset, fl_measure wraps the text at that width and writes back the size it used; a
  // word too long to wrap can make the width larger, so it is clamped on the next line.
  fl_measure(text.c_str(), textW, textH, 0);
  textW = std::min(textW, wrapWidth);
  const int captionW = static_cast<int>(fl_width(caption.c_str())) + 2 * margin;
  // For example, text 300 wide, a button row 156 wide, a caption 200 wide and a margin of 12 give
  // max(324, 180, 200) = 324.
  const int width = std::max({textW + 2 * margin, buttonsW + 2 * margin, captionW});
  // Three margins: above the text, between the text and the buttons, and below the buttons.
  const int height = margin + textH + margin + buttonH + margin;

  MessageBoxWindow box(width, height, caption, answer);
  box.begin();
  new StaticText(margin, margin, width - 2 * margin, textH, text, false, font.face, font.pixels);
  int x = (width - buttonsW) / 2;
  PushButton* first = nullptr;
  for (const MessageBoxButton& choice : buttons) {
    auto* button = new PushButton(x, margin + textH + margin, buttonW, buttonH, choice.label,
                                  first == nullptr);
    button->labelfont(font.face);
    button->labelsize(font.pixels);
    // The result is stored in argument(); OnChoice reads it on a click, and HandleKey reads it
    // from the focused button on Enter.
    button->argument(choice.result);
    button->callback(&OnChoice);
    if (!first) first = button;
    x += buttonW + gap;
  }
  box.end();
  // Centred on screen 0, not on the owner.
  box.position(screenX + (screenW - width) / 2, screenY + (screenH - height) / 2);

  WindowRole role;
  role.closeBox = answer.HasCloseBox();
  // A transient hint needs an X window, so an owner that is not on screen is left out.
  role.owner = owner && owner->shown() ? fl_xid(owner) : 0;
  role.width = width;
  role.height = height;
  // The size in the role fixes the frame, and the keyboard focus goes to the first button once the
  // box has the keyboard.
  PutOnScreen(session, box, {.role = role, .modal = true, .focusControl = [first] { first->take_focus(); }});

  while (!answer.Answered() && box.shown()) Fl::wait();
  // Takes the box off the server and out of the session's lists before the stack object is
  // destroyed.
  session.Withdraw(&box);
}

}  // namespace corvane::ui::fltkws
