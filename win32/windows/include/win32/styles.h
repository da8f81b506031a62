// Window and control styles the dialog templates use: the system's own.
#pragma once
#include "win32/types.h"
