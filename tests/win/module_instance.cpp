// The test program stands in for the module: the options dialog's resource
// is linked into it.
#include <windows.h>

#include "lister_win/module.h"

HINSTANCE moduleInstance = GetModuleHandleW(nullptr);
