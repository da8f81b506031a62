// The pre-checker's resource script, as data.
#include "precheck/resources.h"

#include "framework/template_builder.h"
#include "precheck/resource_ids.h"
#include "shared/logo_pictures.h"
#include "win32/user.h"

namespace {
using corvane::res::ControlTemplate;
using corvane::res::DefaultPushButton;
using corvane::res::DialogTemplate;
using corvane::res::ModalDialog;
using corvane::res::PushButton;
using corvane::res::Text;

// Language tags: 1033 is English (United States), 2057 English (United Kingdom); only the install
// dialog carries the US tag.
constexpr WORD kEnglishUS = 1033;
constexpr WORD kEnglishUK = 2057;

// The two warnings share their buttons, their heading and their width.
DialogTemplate Warning(unsigned id, int cy, std::vector<ControlTemplate> texts) {
  // OK and Exit stand in a column at x 195; their ids IDOK and IDCANCEL are what DoModal returns,
  // and the warning steps in CInstallApp exit the program on IDCANCEL.
  std::vector<ControlTemplate> controls = {DefaultPushButton(IDOK, "OK", {195, 5, 50, 14}),
                                           PushButton(IDCANCEL, "Exit", {195, 25, 50, 14}),
                                           Text(IDC_STATIC, "WARNING", {15, 7, 50, 13})};
  // The caller's texts are appended after the shared controls, so each template lists the buttons,
  // then the heading, then the texts.
  controls.insert(controls.end(), texts.begin(), texts.end());
  // Only the height differs between the two warnings: 108 for SLIP, 101 for the browser; the
  // designated initializers must keep the member order of the template struct.
  return ModalDialog({.id = static_cast<int>(id),
                      .language = kEnglishUK,
                      .cx = 252,
                      .cy = cy,
                      .caption = "Corvane",
                      .controls = std::move(controls)});
}

// Three templates: the install confirmation, then the two warnings; each id must match the one its
// dialog class passes to its base constructor, or DoModal finds no template.
std::vector<DialogTemplate> Dialogs() {
  return {
      ModalDialog({.id = IDD_INSTALL_DIALOG,
                   .language = kEnglishUS,
                   .extended = true,
                   .exStyle = WS_EX_APPWINDOW,
                   .visible = true,
                   .closeBox = false,
                   .cx = 212,
                   .cy = 81,
                   .caption = "Corvane Install",
                   .controls = {DefaultPushButton(IDOK, "OK", {55, 60, 50, 14}),
                                PushButton(IDCANCEL, "Cancel", {115, 60, 50, 14}),
                                corvane::res::CentredText(IDC_STATIC,
                                                          "This will install a Corvane connection to your device.",
                                                          {75, 20, 125, 26}),
                                corvane::res::Bitmap(IDC_STATIC, IDB_LOGO, {10, 10, 37, 30})}}),
      Warning(IDD_NO_SLIP, 108,
              {Text(IDC_STATIC, "Your machine does not have SLIP support installed.", {15, 20, 165, 10}),
               Text(IDC_STATIC,
                    "If you have access to your Windows 95 CD or RNAPLUS.INF and its associated files, Setup "
                    "will install this for you later.",
                    {15, 35, 165, 25}),
               Text(IDC_STATIC,
                    "If you don't have a Windows 95 CD (e.g. Windows 95 came on floppy disks) or access to "
                    "RNAPLUS.INF and its associated files, you will not be able to complete Setup properly, and "
                    "should exit now.",
                    {15, 65, 170, 35})}),
      Warning(IDD_NO_BROWSER_WARN, 101,
              {Text(IDC_STATIC, "Your machine does not have a default browser installed.", {15, 20, 165, 15}),
               Text(IDC_STATIC,
                    "If you do have a browser installed, it has not been configured properly, and Corvane will "
                    "not be able to invoke it automatically.",
                    {15, 40, 165, 25}),
               Text(IDC_STATIC,
                    "If you do not have a browser installed, you will need to install one in order to manage "
                    "your device using Corvane.",
                    {15, 70, 170, 25})}),
  };
}

// Assembles the whole module; PrecheckResources calls this once and keeps the result.
corvane::res::ResourceModule Build() {
  corvane::res::ResourceModule module;
  module.name = "readyscan";
  module.dialogs = Dialogs();
  // All strings share one language tag, UK English, unlike the US-tagged install dialog.
  module.stringLanguage = kEnglishUK;
  // Every id here comes from resource_ids.h; IDS_CAPTION captions each box ShowMessage shows, and
  // the newline in IDS_NO_DIAL_UP splits that message over two lines.
  module.strings = {
      {IDS_CAPTION, "Corvane"},
      {IDS_NOT_WINDOWS_95, "You must use Windows 95 to run this software"},
      {IDS_NO_DIAL_UP,
       "Dial up networking must be installed before you set up your connection.\nPlease install Dial-Up "
       "Networking and re-run this install."},
      {IDS_SETUP_FILE_NOT_FOUND, "Setup file not found."},
      {IDS_SETUP_PATH_NOT_FOUND, "Setup path not found."},
      {IDS_CANNOT_CHECK_DIAL_UP,
       "Setup could not check for Dialup Networking. If Dialup Networking is installed on your machine select "
       "YES to continue. Otherwise select NO to halt this Setup. Then Install Dialup Networking and resume the "
       "Setup."},
  };
  module.icons = {corvane::shared::LogoIcon(128, kEnglishUK)};
  // The bitmap must be stored under IDB_LOGO, the id the install dialog's Bitmap control names.
  module.bitmaps = {corvane::shared::LogoBitmap(IDB_LOGO, kEnglishUK)};
  module.version = {{1, 0, 0, 1},
                    {1, 0, 0, 1},
                    0x0409,
                    0x04B0,
                    {{"CompanyName", ""},
                     {"FileDescription", "readyscan MFC Application"},
                     {"FileVersion", "1, 0, 0, 1"},
                     {"InternalName", "readyscan"},
                     {"LegalTrademarks", ""},
                     {"OriginalFilename", "readyscan.EXE"},
                     {"ProductName", "readyscan Application"},
                     {"ProductVersion", "1, 0, 0, 1"}}};
  return module;
}
}  // namespace

// A function-local static: Build runs once, on the first call, so the module is ready even when
// asked for during another file's static initialisation, as program.cpp's ScopedModule does.
const corvane::res::ResourceModule& PrecheckResources() {
  static const corvane::res::ResourceModule module = Build();
  return module;
}
