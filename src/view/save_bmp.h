#pragma once
#include <windows.h>
#include <commdlg.h>

#include "view/viewer_state.h"

// The two halves of saving the shown picture. Both run a message loop (the
// save dialog, a message box), in which the host may destroy the viewer: the
// caller looks its record up again between them.

// Asks for a file name, proposing the shown file's name with "bmp"; false
// when the user cancels.
bool askBmpName(HWND window, const ViewerState& state, char16_t (&name)[FileNameUnits]);

// Writes the picture's index image to `name` as a BMP; a half-written file is
// deleted. A failure is shown in a message box owned by `window`, after the
// record was last read.
void writeBmp(HWND window, const ViewerState& state, const char16_t* name);

// The save dialog; tests answer it in place of the user.
using SaveFileDialog = BOOL(WINAPI*)(OPENFILENAMEW* dialog);
extern SaveFileDialog saveFileDialog;
