/*
 * Builds one dialog from a resource template as an FLTK window and passes its events to a
 * DialogHost. FltkDialog creates a DialogWindow, adds one widget per template control at pixel
 * positions converted from dialog units with the dialog font's base units, and stores each control
 * id in the widget's argument(). That id is how Control(), FocusedControlId() and the button
 * callback find controls again. DialogWindow routes Escape, Enter, F1, the close box and painting
 * to the host, and remembers the last focused child in focusControl_ so that focus can be put back
 * when the window is shown or regains focus. The drawing helpers check Painting() and do nothing
 * outside draw().
 */
#include "dialog_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

#include "pictures.h"
#include "window_on_screen.h"

namespace corvane::ui::fltkws {
namespace {

// What Windows gives an edit field that was never limited.
constexpr int kDefaultEditLimit = 30000;

// FLTK keeps a widget's argument() and its callback data in one slot; the
// slot holds the control id, and the host is found through the window.
void OnButtonCallback(Fl_Widget* widget, void*) {
  // A widget whose window is not a DialogWindow reaches no host, so the click does nothing.
  if (auto* window = dynamic_cast<DialogWindow*>(widget->window()))
    window->Host().OnButton(static_cast<int>(widget->argument()));
}

// Returns null when the module has no such bitmap or the BMP cannot be decoded; the PictureBox
// then gets no image.
std::unique_ptr<Fl_RGB_Image> LoadBitmap(const res::ResourceModule& module, int bitmapId) {
  const res::Picture* picture = module.FindBitmap(bitmapId);
  if (!picture) return nullptr;
  auto decoded = res::DecodeBmp(picture->bytes, picture->size);
  return decoded ? ToFltkImage(*decoded, false) : nullptr;
}

int PictureId(const res::ControlTemplate& control) {
  if (control.imageId) return control.imageId;
  // A script names the picture as its text, "#134".
  const std::string& text = control.text;
  // "#134" gives 134; text without a leading '#' is read whole, and text that is not a number
  // gives 0.
  if (text.size() > 1 && text[0] == '#') return std::atoi(text.c_str() + 1);
  return std::atoi(text.c_str());
}

}  // namespace

// closeBox_ keeps the template's flag so that OnWindowCallback can ignore close requests the
// template does not allow.
DialogWindow::DialogWindow(int w, int h, const res::DialogTemplate& dialog, DialogHost& host)
    : Fl_Double_Window(w, h), host_(host), closeBox_(dialog.HasCloseBox()) {
  copy_label(dialog.caption.c_str());
  box(FL_FLAT_BOX);
  callback(&DialogWindow::OnWindowCallback, this);
}

void DialogWindow::PlaceAt(int x, int y) {
  position(x, y);
  force_position(1);  // FLTK would otherwise choose a place of its own
}

int DialogWindow::FocusedControlId() const {
  const Fl_Widget* focus = Fl::focus();
  // When FLTK's focus is on the window itself or on another window, the remembered control answers
  // instead; with neither, the id is 0.
  if (!focus || focus == this || focus->window() != this) focus = focusControl_;
  return focus ? static_cast<int>(focus->argument()) : 0;
}

void DialogWindow::SetFocusControl(Fl_Widget* widget) {
  focusControl_ = widget;
  // Before the window is shown the control is only remembered; Show() applies it through the
  // focusControl callback.
  if (shown()) RestoreFocus();
}

void DialogWindow::RestoreFocus() {
  if (focusControl_) focusControl_->take_focus();
}

bool DialogWindow::HandleKey() {
  // Shortcuts travel to every window; act only on keys typed into this one.
  const Session* session = Session::Current();
  if (session && session->KeyWindow() != this) return false;
  // Returning false for modified keys leaves them to FLTK's normal handling.
  if (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) return false;
  switch (Fl::event_key()) {
    case FL_Escape:
      host_.OnEscape();
      return true;
    case FL_Enter:
    case FL_KP_Enter:
      host_.OnEnter(FocusedControlId());
      return true;
    // FL_F + 1 is FLTK's code for F1.
    case FL_F + 1:
      host_.OnHelpKey();
      return true;
    default:
      return false;
  }
}

int DialogWindow::handle(int event) {
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && HandleKey()) return 1;
  // On gaining focus, the remembered control takes it rather than whatever FLTK would pick; if it
  // refuses, FLTK's default handling runs.
  if (event == FL_FOCUS && focusControl_ && focusControl_->take_focus()) return 1;
  const int handled = Fl_Double_Window::handle(event);
  const Fl_Widget* focus = Fl::focus();
  // After every event, the child that holds focus is remembered, so FocusedControlId() and
  // RestoreFocus() keep working after FLTK moves focus away.
  if (focus && focus != this && focus->window() == this) focusControl_ = const_cast<Fl_Widget*>(focus);
  return handled;
}

// The host paints the whole window; painting_ is true only during its OnPaint, which is what lets
// PaintDefault, EraseIconBackground and DrawIcon draw.
void DialogWindow::draw() {
  painting_ = true;
  host_.OnPaint();
  painting_ = false;
}

void DialogWindow::OnWindowCallback(Fl_Widget* widget, void* data) {
  auto* window = static_cast<DialogWindow*>(data);
  if (Fl::event() == FL_CLOSE) {
    // Without a system menu there is no close box; a delete request that a
    // window manager sends anyway changes nothing.
    if (window->closeBox_) window->host_.OnCloseBox();
    return;
  }
  // FLTK's own Escape fallback: the host decides, as for the key itself.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) window->host_.OnEscape();
}

FltkDialog::FltkDialog(Session& session, const res::DialogTemplate& dialog,
                       const res::ResourceModule& module, DialogHost& host)
    : session_(session) {
  // The dialog's point size selects the font whose base units turn every template coordinate into
  // pixels.
  const DialogFont& font = session.Font(dialog.pointSize);
  role_.closeBox = dialog.HasCloseBox();
  role_.applicationWindow = dialog.WantsTaskbarEntry();
  window_ = new DialogWindow(font.units.ToPixelsX(dialog.cx), font.units.ToPixelsY(dialog.cy),
                             dialog, host);
  // Between begin() and end(), each widget AddControl creates becomes a child of this window.
  window_->begin();
  for (const res::ControlTemplate& control : dialog.controls) AddControl(control, module, font);
  window_->end();
  // Until the framework places it, the focus is on the first tab stop.
  for (int i = 0; i < window_->children(); ++i) {
    Fl_Widget* child = window_->child(i);
    if (child->visible_focus()) {
      window_->SetFocusControl(child);
      break;
    }
  }
}

FltkDialog::~FltkDialog() {
  session_.Withdraw(window_);  // gone from the screen even if nothing is dispatched
  Fl::delete_widget(window_);
}

void FltkDialog::AddControl(const res::ControlTemplate& control, const res::ResourceModule& module,
                            const DialogFont& font) {
  const BaseUnits& u = font.units;
  const int x = u.ToPixelsX(control.x), y = u.ToPixelsY(control.y);
  const int w = u.ToPixelsX(control.cx), h = u.ToPixelsY(control.cy);
  Fl_Widget* widget = nullptr;
  switch (control.kind) {
    case res::ControlKind::PushButton: {
      auto* button = new PushButton(x, y, w, h, control.text, control.IsDefaultButton());
      button->callback(&OnButtonCallback);
      widget = button;
      break;
    }
    case res::ControlKind::Static:
      widget = new StaticText(x, y, w, h, control.text, control.IsCentred(), font.face, font.pixels);
      break;
    case res::ControlKind::Picture:
      widget = new PictureBox(x, y, w, h, LoadBitmap(module, PictureId(control)));
      break;
    case res::ControlKind::Edit: {
      auto* input = new Fl_Input(x, y, w, h);
      input->textfont(font.face);
      input->textsize(font.pixels);
      // Every edit field starts with this limit until LimitText sets another.
      input->maximum_size(kDefaultEditLimit);
      widget = input;
      break;
    }
  }
  // The control id goes into argument(); with two controls of one id, Control() finds only the
  // first.
  widget->argument(control.id);
  widget->labelfont(font.face);
  widget->labelsize(font.pixels);
  if (!control.IsTabStop()) widget->clear_visible_focus();
}

// A linear scan over the children; nullptr when no child carries the id.
Fl_Widget* FltkDialog::Control(int controlId) const {
  for (int i = 0; i < window_->children(); ++i) {
    if (window_->child(i)->argument() == controlId) return window_->child(i);
  }
  return nullptr;
}

Size FltkDialog::FrameSize() const { return {window_->w(), window_->h()}; }

void FltkDialog::MoveTo(int x, int y) { window_->PlaceAt(x, y); }

void FltkDialog::SetOwner(NativeDialog* owner) {
  auto* native = dynamic_cast<FltkDialog*>(owner);
  owner_ = native ? native->window_ : nullptr;
}

void FltkDialog::Show() {
  if (!window_->shown()) {
    // The owner's X window is read only before the first show, and only when the owner is already
    // on screen; otherwise the dialog has no owner (0).
    role_.owner = owner_ && owner_->shown() ? fl_xid(owner_) : 0;
    role_.width = window_->w();
    role_.height = window_->h();
  }
  PutOnScreen(session_, *window_,
              {.role = role_,
               .whileGrabbed = [this](::Window) { ApplyIcons(); },
               .focusControl = [this] { window_->RestoreFocus(); }});
}

std::string FltkDialog::ControlText(int controlId) const {
  Fl_Widget* widget = Control(controlId);
  if (auto* input = dynamic_cast<Fl_Input*>(widget)) return input->value();
  if (auto* text = dynamic_cast<StaticText*>(widget)) return text->Text();
  if (auto* button = dynamic_cast<PushButton*>(widget)) return button->Text();
  return {};
}

void FltkDialog::SetControlText(int controlId, const std::string& text) {
  Fl_Widget* widget = Control(controlId);
  if (auto* input = dynamic_cast<Fl_Input*>(widget)) {
    // The limit holds for loaded text too, not only for typing and paste.
    const std::size_t limit = static_cast<std::size_t>(input->maximum_size());
    // With the default limit, a 40000-character text is cut to its first 30000 characters.
    input->value(text.substr(0, std::min(limit, text.size())).c_str());
  } else if (auto* label = dynamic_cast<StaticText*>(widget)) {
    label->SetText(text);
  } else if (auto* button = dynamic_cast<PushButton*>(widget)) {
    button->SetText(text);
  }
}

void FltkDialog::LimitText(int controlId, int maxChars) {
  auto* input = dynamic_cast<Fl_Input*>(Control(controlId));
  if (!input) return;
  input->maximum_size(maxChars);
  const std::string current = input->value();
  // With maxChars 5, a current value of "abcdefg" becomes "abcde"; shorter values are left as they
  // are.
  if (current.size() > static_cast<std::size_t>(maxChars)) input->value(current.substr(0, maxChars).c_str());
}

void FltkDialog::SetFocus(int controlId) {
  Fl_Widget* widget = Control(controlId);
  // Unknown ids and controls that are not tab stops are ignored.
  if (widget && widget->visible_focus()) window_->SetFocusControl(widget);
}

void FltkDialog::SetIcon(IconSize which, const res::Image* icon) {
  // Slot 0 holds the small icon and slot 1 the big one; a null icon empties its slot.
  icons_[which == IconSize::Big ? 1 : 0] = icon ? ToFltkImage(*icon, true) : nullptr;
  ApplyIcons();
}

void FltkDialog::ApplyIcons() {
  // Only filled slots are passed, so count is between 0 and 2.
  const Fl_RGB_Image* images[2];
  int count = 0;
  for (const auto& icon : icons_) {
    if (icon) images[count++] = icon.get();
  }
  window_->icons(images, count);  // FLTK copies them
}

// A window that has been shown but is not visible counts as minimized.
bool FltkDialog::IsIconic() const { return window_->shown() && !window_->visible(); }

// Client coordinates start at 0,0 and span the whole window.
RECT FltkDialog::ClientRect() const { return RECT{0, 0, window_->w(), window_->h()}; }

void FltkDialog::PaintDefault() {
  if (window_->Painting()) window_->DrawDefault();
}

void FltkDialog::EraseIconBackground() {
  if (!window_->Painting()) return;
  fl_rectf(0, 0, window_->w(), window_->h(), window_->color());
}

void FltkDialog::DrawIcon(int x, int y, const res::Image& icon) {
  if (!window_->Painting()) return;
  if (auto image = ToFltkImage(icon, true)) image->draw(x, y);
}

}  // namespace corvane::ui::fltkws
