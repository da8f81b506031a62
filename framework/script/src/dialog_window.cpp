/*
 * Plays one dialog window for scripted runs: instead of drawing, each operation is written as a
 * line to the window system's transcript log. The constructor seeds control texts from the
 * template and registers the dialog in the system's open list, and the destructor removes it.
 * Perform replays one scripted act, updating local text, focus, icon and paint state and passing
 * button, key and paint events to the host, which runs the dialog's own logic. A close line is
 * logged only for a dialog that Show has opened.
 */
#include <algorithm>

#include "framework/script_window_system.h"

namespace corvane::script {

ScriptedDialog::ScriptedDialog(ScriptWindowSystem& system, const res::DialogTemplate& dialogTemplate,
                               ui::DialogHost& host)
    : system_(system), template_(dialogTemplate), host_(host) {
  // Only controls with their own id and a caption keep text here; IDC_STATIC is shared by many
  // controls, and pictures carry an image rather than text.
  for (const res::ControlTemplate& control : template_.controls) {
    if (control.id != IDC_STATIC && control.kind != res::ControlKind::Picture) {
      texts_[control.id] = control.text;
    }
  }
  const ui::BaseUnits units = ScriptWindowSystem::kBaseUnits;
  // The client area starts at the origin, so right and bottom are its width and height in pixels,
  // which FrameSize reads back.
  client_ = RECT{0, 0, units.ToPixelsX(template_.cx), units.ToPixelsY(template_.cy)};
  system_.open_.push_back(this);
}

ScriptedDialog::~ScriptedDialog() {
  auto& open = system_.open_;
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  // A dialog that was never shown logs no close line, so the transcript holds a close line only
  // for a dialog it saw opened.
  if (shown_) system_.Log().Add("close " + Name());
}

std::string ScriptedDialog::Name() const { return std::to_string(template_.id); }

ui::Size ScriptedDialog::FrameSize() const {
  return {static_cast<int>(client_.right), static_cast<int>(client_.bottom)};
}

void ScriptedDialog::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void ScriptedDialog::Show() {
  shown_ = true;
  ui::Size screen = system_.ScreenSize();
  ui::Size frame = FrameSize();
  // Centred means exactly the spot the framework's centring picks: a 640x480 screen and a 200x100
  // frame give 220,190. Any other position is logged by its coordinates, including a frame larger
  // than the screen pinned at 0.
  bool centred = x_ == (screen.width - frame.width) / 2 && y_ == (screen.height - frame.height) / 2;
  system_.Log().Add("open " + Name() + " " + Quote(template_.caption) + " " +
                    (centred ? std::string("centred") : "at " + std::to_string(x_) + "," + std::to_string(y_)));
}

std::string ScriptedDialog::ControlText(int controlId) const {
  auto found = texts_.find(controlId);
  // Unknown ids, including ones never set, read as an empty string.
  return found == texts_.end() ? "" : found->second;
}

void ScriptedDialog::SetControlText(int controlId, const std::string& text) {
  std::string value = text;
  // Text longer than a limit set by LimitText is cut to it: limit 3 turns "hello" into "hel".
  // Without a limit the text is kept whole.
  if (auto limit = limits_.find(controlId); limit != limits_.end() && value.size() > static_cast<std::size_t>(limit->second)) {
    value.resize(static_cast<std::size_t>(limit->second));
  }
  texts_[controlId] = value;
  system_.Log().Add("text " + Name() + ":" + std::to_string(controlId) + " " + Quote(value));
}

// Only later text is cut; text already held stays as it is.
void ScriptedDialog::LimitText(int controlId, int maxChars) { limits_[controlId] = maxChars; }

void ScriptedDialog::SetFocus(int controlId) { focus_ = controlId; }

void ScriptedDialog::SetIcon(ui::IconSize which, const res::Image* icon) {
  // Index 1 holds the big icon and index 0 the small one; only whether an icon is set is kept, not
  // the image.
  icons_[which == ui::IconSize::Big] = icon != nullptr;
  system_.Log().Add("icon " + Name() + (which == ui::IconSize::Big ? " big" : " small") +
                    (icon ? "" : " none"));
}

bool ScriptedDialog::HasIcon(ui::IconSize which) const { return icons_[which == ui::IconSize::Big]; }

void ScriptedDialog::PaintDefault() { system_.Log().Add("paint " + Name() + " default"); }

void ScriptedDialog::EraseIconBackground() {
  system_.Log().Add("paint " + Name() + " erase-icon-background");
}

void ScriptedDialog::DrawIcon(int x, int y, const res::Image&) {
  system_.Log().Add("paint " + Name() + " draw-icon " + std::to_string(x) + "," + std::to_string(y));
}

void ScriptedDialog::Perform(const Act& act) {
  const std::string where = Name() + ":" + std::to_string(act.controlId);
  switch (act.kind) {
    case Act::Kind::Press:
      system_.Log().Add("press " + where);
      host_.OnButton(act.controlId);
      break;
    case Act::Kind::Type: {
      std::string typed = act.text;
      // Typing stops at the field's limit, as it does in an edit control.
      if (auto limit = limits_.find(act.controlId); limit != limits_.end() &&
                                                    typed.size() > static_cast<std::size_t>(limit->second)) {
        typed.resize(static_cast<std::size_t>(limit->second));
      }
      texts_[act.controlId] = typed;
      // Typing moves the focus to the field, and a later Enter act passes that focus to the host.
      focus_ = act.controlId;
      system_.Log().Add("type " + where + " " + Quote(typed));
      break;
    }
    case Act::Kind::Enter:
      system_.Log().Add("enter " + Name());
      host_.OnEnter(focus_);
      break;
    case Act::Kind::Escape:
      system_.Log().Add("escape " + Name());
      host_.OnEscape();
      break;
    case Act::Kind::CloseBox:
      // A real window manager shows no close box here; a delete request that
      // arrives anyway reaches the framework, which ignores it.
      system_.Log().Add("close-box " + Name() + (template_.HasCloseBox() ? "" : " (no close box)"));
      host_.OnCloseBox();
      break;
    case Act::Kind::HelpKey:
      system_.Log().Add("help-key " + Name());
      host_.OnHelpKey();
      break;
    case Act::Kind::Paint:
      // The act supplies the iconic state and client rectangle the host reads while painting; the
      // paint lines come from the calls the host makes back.
      iconic_ = act.iconic;
      client_ = act.client;
      host_.OnPaint();
      break;
    case Act::Kind::Check:
      // Runs the script's own assertion against this dialog; nothing is logged.
      act.check(*this);
      break;
  }
}

}  // namespace corvane::script
