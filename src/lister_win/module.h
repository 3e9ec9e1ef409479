#pragma once
#include <windows.h>

// The module's own instance, kept at process attach: windows and the
// options dialog's resource come from it.
extern HINSTANCE moduleInstance;

// The viewer window class, registered at process attach.
extern ATOM viewerClass;
