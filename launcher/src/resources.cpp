// The launcher's resource script, as data.
#include "launcher/resources.h"

#include "framework/template_builder.h"
#include "launcher/resource_ids.h"
#include "shared/logo_pictures.h"
#include "win32/user.h"

namespace {
using corvane::res::Bitmap;
using corvane::res::DefaultPushButton;
using corvane::res::DialogTemplate;
using corvane::res::ModalDialog;
using corvane::res::PushButton;
using corvane::res::Text;

// Language IDs the resources are filed under: the main window is US English, every other dialog
// and the string table UK English.
constexpr WORD kEnglishUS = 1033;
constexpr WORD kEnglishUK = 2057;

// Sizes and positions are in dialog units. Control IDs need to be unique only within one dialog,
// so IDC_URL_BUTTON and IDC_DEVICE_URL can both be 1000. The main window's URL line starts empty
// and CLauncherDlg fills it; the edit box's length limit is set in the Device URL dialog's
// OnInitDialog. The waiting window is marked visible because it is created modeless, and a
// modeless dialog appears on its own only when its template is visible; it has no buttons and no
// close box. The Help button goes to OnHelpButton, and Cancel in the no-browser warning makes the
// application exit.
std::vector<DialogTemplate> Dialogs() {
  return {
      ModalDialog({.id = IDD_LAUNCHER_DIALOG,
                   .language = kEnglishUS,
                   .extended = true,
                   .exStyle = WS_EX_APPWINDOW,
                   .visible = true,
                   .cx = 242,
                   .cy = 77,
                   .caption = "Corvane V1.2",
                   .controls = {DefaultPushButton(IDOK, "OK", {185, 10, 50, 14}),
                                PushButton(IDCANCEL, "Cancel", {185, 30, 50, 14}),
                                Text(IDC_STATIC, "This will connect you via SLIP to your device", {70, 10, 110, 27}),
                                PushButton(IDC_URL_BUTTON, "URL...", {185, 50, 50, 14}),
                                Bitmap(IDC_STATIC, IDB_LOGO, {7, 7, 37, 30}),
                                Text(IDC_URL_LINE, "", {70, 60, 105, 10}),
                                Text(IDC_STATIC, "URL:", {45, 60, 18, 8})}}),
      ModalDialog({.id = IDD_DEVICE_URL,
                   .language = kEnglishUK,
                   .cx = 268,
                   .cy = 60,
                   .caption = "Device URL",
                   .controls = {DefaultPushButton(IDOK, "OK", {80, 40, 50, 14}),
                                Text(IDC_STATIC, "Device URL:", {7, 17, 56, 8}),
                                corvane::res::Edit(IDC_DEVICE_URL, {66, 15, 195, 14}),
                                PushButton(IDCANCEL, "Cancel", {140, 40, 50, 14})}}),
      ModalDialog({.id = IDD_WAITING,
                   .language = kEnglishUK,
                   .visible = true,
                   .closeBox = false,
                   .cx = 177,
                   .cy = 55,
                   .caption = "Corvane",
                   .controls = {Text(IDC_STATIC, "Waiting for connection.", {65, 15, 78, 8}),
                                Bitmap(IDC_STATIC, IDB_LOGO, {5, 5, 48, 44}),
                                Text(IDC_STATIC, "This may take a few moments...", {65, 30, 105, 8})}}),
      ModalDialog({.id = IDD_CONNECT_FAILED,
                   .language = kEnglishUK,
                   .cx = 227,
                   .cy = 46,
                   .caption = "Corvane",
                   .controls = {DefaultPushButton(IDOK, "OK", {165, 5, 50, 14}),
                                PushButton(IDC_HELP_BUTTON, "Help", {165, 25, 50, 14}),
                                Text(IDC_STATIC, "Unable to connect to device.", {10, 10, 107, 10}),
                                Text(IDC_STATIC, "Please check your settings and connections.", {10, 25, 150, 12})}}),
      ModalDialog({.id = IDD_NO_BROWSER,
                   .language = kEnglishUK,
                   .cx = 192,
                   .cy = 126,
                   .caption = "Corvane",
                   .controls = {DefaultPushButton(IDOK, "OK", {135, 5, 50, 14}),
                                PushButton(IDCANCEL, "Cancel", {135, 25, 50, 14}),
                                Text(IDC_STATIC, "WARNING", {10, 10, 115, 10}),
                                Text(IDC_STATIC, "Your system does not have a default browser.", {10, 25, 115, 20}),
                                Text(IDC_STATIC,
                                     "If you have a browser installed, you will have to launch it manually, and "
                                     "enter the device's SLIP address as the URL.",
                                     {10, 50, 115, 35}),
                                Text(IDC_STATIC,
                                     "If you don't have a browser installed, you will not be able to manage your "
                                     "device using Corvane",
                                     {10, 90, 120, 30})}}),
  };
}

// Assembles the whole module; the name and the version record identify the program as dialgate.
corvane::res::ResourceModule Build() {
  corvane::res::ResourceModule module;
  module.name = "dialgate";
  module.dialogs = Dialogs();
  module.stringLanguage = kEnglishUK;
  // IDS_CAPTION is the caption of every message box; the invalid-URL text appears when the Device
  // URL dialog refuses an entry, the in-use text when the status query right after dialing fails.
  module.strings = {{IDS_CAPTION, "Corvane"},
                    {IDS_INVALID_URL, "Invalid URL.\nPlease check your URL setting and try again."},
                    {IDS_CONNECTION_IN_USE, "Error: Connection already in use"}};
  module.icons = {corvane::shared::LogoIcon(128, kEnglishUK)};
  // Filed under IDB_LOGO, the number both Bitmap controls above refer to.
  module.bitmaps = {corvane::shared::LogoBitmap(IDB_LOGO, kEnglishUK)};
  module.version = {{1, 0, 0, 1},
                    {1, 0, 0, 1},
                    0x0409,
                    0x04B0,
                    {{"CompanyName", ""},
                     {"FileDescription", "dialgate MFC Application"},
                     {"FileVersion", "1, 0, 0, 1"},
                     {"InternalName", "dialgate"},
                     {"OriginalFilename", "dialgate.EXE"},
                     {"ProductName", "dialgate Application"},
                     {"ProductVersion", "1, 0, 0, 1"}}};
  return module;
}
}  // namespace

const corvane::res::ResourceModule& LauncherResources() {
  // A function-local static is built on the first call, which the program's static resource
  // registration makes during start-up, so it does not depend on the order in which files' globals
  // are initialized; the reference stays valid until exit.
  static const corvane::res::ResourceModule module = Build();
  return module;
}
