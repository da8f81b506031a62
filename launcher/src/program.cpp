// The one application object of dialgate, and its resources.
#include "launcher/launcher_app.h"
#include "launcher/resources.h"

static corvane::res::ScopedModule launcherResources(LauncherResources());
CLauncherApp theApp;
