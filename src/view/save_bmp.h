#pragma once
#include <windows.h>
#include <commdlg.h>

#include "view/viewer_state.h"

// Asks for a file name (proposing the shown file's name with "bmp") and
// writes the picture's index image there as a BMP. Failures are shown in
// message boxes owned by `window`; a half-written file is deleted.
void saveBmp(HWND window, const ViewerState& state);

// The save dialog; tests answer it in place of the user.
using SaveFileDialog = BOOL(WINAPI*)(OPENFILENAMEW* dialog);
extern SaveFileDialog saveFileDialog;
