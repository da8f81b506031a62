// The one application object of readyscan, and its resources.
#include "precheck/install_app.h"
#include "precheck/resources.h"

static corvane::res::ScopedModule precheckResources(PrecheckResources());
CInstallApp theApp;
