/*
 * Drives dialogs and message boxes from a UserScript in place of a user. Each modal dialog or box
 * that appears takes the next scene of the script and must match it in kind and template id.
 * RunModal replays the scene's acts on the dialog and checks that the dialog ends exactly after
 * the last one, while RunMessageBox presses the scene's scripted button. Mismatches throw
 * ScriptError describing what appeared and what the script expected, and box lines go to the
 * shared transcript.
 */
#include "framework/script_window_system.h"

#include "framework/message_box.h"

namespace corvane::script {
namespace {
std::string BoxType(UINT type) {
  // Only the button-set bits decide the name; an unknown set is shown by the full type value.
  switch (type & MB_TYPEMASK) {
    case MB_OK: return "MB_OK";
    case MB_OKCANCEL: return "MB_OKCANCEL";
    case MB_YESNO: return "MB_YESNO";
    default: return "type " + std::to_string(type);
  }
}
}  // namespace

ScriptWindowSystem::ScriptWindowSystem(UserScript& script, Transcript& transcript)
    : script_(script), transcript_(transcript), inForce_(*this) {}

ScriptWindowSystem::~ScriptWindowSystem() = default;

int ScriptWindowSystem::SystemMetric(int index) const {
  switch (index) {
    case SM_CXSCREEN: return ScreenSize().width;
    case SM_CYSCREEN: return ScreenSize().height;
    case SM_CXICON:
    // Icon metrics are fixed at 32 pixels; unlisted indexes read as 0.
    case SM_CYICON: return 32;
    default: return 0;
  }
}

std::unique_ptr<ui::NativeDialog> ScriptWindowSystem::CreateDialogWindow(
    const res::DialogTemplate& dialog, const res::ResourceModule&, ui::DialogHost& host) {
  return std::make_unique<ScriptedDialog>(*this, dialog, host);
}

void ScriptWindowSystem::RunModal(ui::NativeDialog& native, const std::function<bool()>& ended) {
  // Dialogs here come from CreateDialogWindow above, which makes ScriptedDialogs.
  auto& dialog = static_cast<ScriptedDialog&>(native);
  const std::string name = std::to_string(dialog.TemplateId());
  UserScript::Scene* scene = script_.Next();
  if (!scene || scene->isBox || scene->templateId != dialog.TemplateId()) {
    throw ScriptError("dialog " + name + " appeared; the script expected" +
                      (scene ? (scene->isBox ? std::string(" a message box")
                                             : " dialog " + std::to_string(scene->templateId))
                             : std::string(" nothing more")));
  }
  // scene points into the script's own list, so the acts are copied before any act can open a
  // nested dialog.
  std::vector<Act> acts = scene->acts;  // a nested dialog may add scenes behind ours
  for (const Act& act : acts) {
    // Checked before each act: an act left over after the dialog ended is a script error, not
    // skipped.
    if (ended()) throw ScriptError("dialog " + name + " ended before the script's acts ran out");
    dialog.Perform(act);
  }
  if (!ended()) throw ScriptError("dialog " + name + " is still open after the script's last act");
  // The result is logged by the framework's caller through DoModal's return.
}

void ScriptWindowSystem::RunMessageBox(ui::NativeDialog* owner, const std::string& text,
                                       const std::string& caption, ui::MessageBoxAnswer& answer) {
  UserScript::Scene* scene = script_.Next();
  // A box without an owner is logged as owner=none.
  std::string ownerName = owner ? std::to_string(static_cast<ScriptedDialog*>(owner)->TemplateId()) : "none";
  std::string line = "box owner=" + ownerName + " " + Quote(caption) + " " + Quote(text) + " " +
                     BoxType(answer.Type());
  if (!scene || !scene->isBox) {
    // The unexpected box is logged before throwing, so the transcript shows it.
    transcript_.Add(line);
    throw ScriptError("a message box appeared (" + line + "); the script expected" +
                      (scene ? " dialog " + std::to_string(scene->templateId) : std::string(" nothing more")));
  }
  // The script's answer is a press of that button, which the box must have;
  // 0 plays a box that could not be shown.
  answer.OnButton(scene->answer);
  if (scene->answer != 0 && !answer.Answered())
    throw ScriptError("the script answered " + std::to_string(scene->answer) + " to a box without that button (" +
                      line + ")");
  // Logs the box with the result it returned; OK, for instance, logs as -> 1.
  transcript_.Add(line + " -> " + std::to_string(answer.Result()));
}

}  // namespace corvane::script
