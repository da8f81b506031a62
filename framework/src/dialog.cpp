/*
 * Runs dialogs. OpenWindow builds the native window from the current module's template and the
 * current window system, with a DialogSite as host, then initialises, focuses and centres it.
 * DoModal pushes the dialog onto a stack of modal dialogs, shows it and lets the window system run
 * it until EndDialog sets ended_, then pops it and releases the window. Create instead leaves a
 * modeless window open. The top of the stack is the active dialog, which serves as the default
 * owner of nested dialogs.
 */
#include "framework/dialog.h"

#include <algorithm>
#include <vector>

#include "dialog_site.h"
#include "framework/resources.h"
#include "framework/window_system.h"

namespace corvane::framework {
namespace {
std::vector<CDialog*>& ModalDialogs() {
  // Dialogs running inside DoModal, innermost last.
  static std::vector<CDialog*> dialogs;
  return dialogs;
}

// The first control that takes the focus by Tab, in template order.
int FirstTabStop(const res::DialogTemplate& dialogTemplate) {
  for (const res::ControlTemplate& control : dialogTemplate.controls) {
    if (control.IsTabStop()) return control.id;
  }
  // 0 means no tab stop, and OpenWindow then sets no focus.
  return 0;
}
}  // namespace

CDialog* ActiveDialog() { return ModalDialogs().empty() ? nullptr : ModalDialogs().back(); }

}  // namespace corvane::framework

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : templateId_(nIDTemplate), parent_(pParentWnd) {}

CDialog::~CDialog() { DetachNative(); }

BOOL CDialog::OpenWindow(UINT templateId) {
  using namespace corvane;
  const res::ResourceModule* module = res::CurrentModule();
  const res::DialogTemplate* dialogTemplate =
      module ? module->FindDialog(static_cast<int>(templateId)) : nullptr;
  ui::WindowSystem* ws = ui::CurrentWindowSystem();
  if (!dialogTemplate || !ws) return FALSE;
  // Releases any earlier window before building a new one.
  DetachNative();
  templateId_ = templateId;
  // The site is the native window's host, so it is created first and kept in the dialog.
  site_ = std::make_unique<framework::DialogSite>(*this, *dialogTemplate);
  std::unique_ptr<ui::NativeDialog> native = ws->CreateDialogWindow(*dialogTemplate, *module, *site_);
  if (!native) return FALSE;
  AttachNative(std::move(native));
  // Reset before OnInitDialog, so an EndDialog call made during initialisation is kept and DoModal
  // then skips running the dialog.
  ended_ = false;
  result_ = -1;

  // The template's visible style acts only after initialisation: nothing is
  // shown or moved while the dialog initialises.
  if (OnInitDialog()) {
    // OnInitDialog returning FALSE leaves the focus to it.
    if (int first = framework::FirstTabStop(*dialogTemplate)) Native()->SetFocus(first);
  }
  CentreOnScreen();
  return TRUE;
}

void CDialog::CentreOnScreen() {
  corvane::ui::WindowSystem* ws = corvane::ui::CurrentWindowSystem();
  if (!ws || !Native()) return;
  corvane::ui::Size screen = ws->ScreenSize();
  corvane::ui::Size frame = Native()->FrameSize();
  // A frame larger than the screen is pinned to the edge: a 640x480 screen and a 700x300 frame
  // move it to 0,90.
  Native()->MoveTo(std::max(0, (screen.width - frame.width) / 2),
                   std::max(0, (screen.height - frame.height) / 2));
}

INT_PTR CDialog::DoModal() {
  if (!OpenWindow(templateId_)) {
    DetachNative();
    return -1;
  }
  // Without a parent a modal dialog belongs to the dialog running modally
  // beneath it, as Windows picks the active window as the owner.
  CWnd* owner = parent_ ? parent_ : corvane::framework::ActiveDialog();
  // With no owner found, the dialog stays without one.
  if (owner && owner->Native()) Native()->SetOwner(owner->Native());
  auto& modal = corvane::framework::ModalDialogs();
  modal.push_back(this);
  if (!ended_) {
    Native()->Show();
    // The window system returns once the lambda reports that EndDialog ran.
    corvane::ui::CurrentWindowSystem()->RunModal(*Native(), [this] { return ended_; });
  }
  // The dialog is on the stack here, having been pushed above.
  modal.erase(std::find(modal.begin(), modal.end(), this));
  DetachNative();
  // Whatever EndDialog recorded, e.g. IDOK from OnOK.
  return result_;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  parent_ = pParentWnd;
  if (!OpenWindow(nIDTemplate)) {
    DetachNative();
    return FALSE;
  }
  if (parent_ && parent_->Native()) Native()->SetOwner(parent_->Native());
  // A modeless dialog is shown only when its template asks for it.
  if (site_->Template().VisibleAtCreation()) Native()->Show();
  corvane::ui::CurrentWindowSystem()->Flush();
  return TRUE;
}

BOOL CDialog::DestroyWindow() {
  BOOL destroyed = CWnd::DestroyWindow();
  if (destroyed) {
    // Flushes only when a window was actually destroyed.
    if (corvane::ui::WindowSystem* ws = corvane::ui::CurrentWindowSystem()) ws->Flush();
  }
  return destroyed;
}

BOOL CDialog::OnInitDialog() {
  // Copies member data into the controls before the dialog appears.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  result_ = nResult;
  ended_ = true;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  // Controls are read back into members before the dialog ends with IDOK.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
