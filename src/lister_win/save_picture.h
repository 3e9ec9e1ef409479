#pragma once
#include <windows.h>
#include <commdlg.h>

#include "view/export_name.h"
#include "view/viewer_state.h"

// The two halves of saving the shown picture. Both run a message loop (the
// save dialog, a message box), in which the host may destroy the viewer: the
// caller looks its record up again between them.

// Asks for a file name and type (BMP or PNG), proposing the shown file's
// name with "bmp"; false when the user cancels.
bool askExportName(HWND window, const ViewerState& state, char16_t (&name)[FileNameUnits], ExportType& type);

// Writes the picture's index image to `name` as a BMP or PNG; a half-written
// file is deleted. A failure is shown in a message box owned by `window`,
// after the record was last read.
void writeExport(HWND window, const ViewerState& state, const char16_t* name, ExportType type);

// The save dialog; tests answer it in place of the user.
using SaveFileDialog = BOOL(WINAPI*)(OPENFILENAMEW* dialog);
extern SaveFileDialog saveFileDialog;
