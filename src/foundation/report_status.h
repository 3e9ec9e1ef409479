#pragma once
#include <windows.h>

#include "foundation/status.h"

// Shows a failed, reportable Status: the system's text for its OS error (or
// "Not enough memory" for code 8), then its message; each in its own box
// owned by `owner`. Anything else shows nothing.
void reportStatus(Status status, HWND owner);
