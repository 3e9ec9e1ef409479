#pragma once
#include <cstdint>

#include "view/viewer_state.h"

enum class ExportType { bmp, png };

// The name the save dialog proposes: the file's extension replaced by "bmp".
// A name without extension stays as it is (the dialog adds one); one whose
// "bmp" name would not fit, or that is a .bmp or .png already (a switch of
// the dialog's type would make it the viewed file again), becomes empty.
void proposeExportName(char16_t (&name)[FileNameUnits]);

// What the chosen name is saved as: its extension's type (".bmp", ".png", in
// any case), else the dialog's chosen filter (1 BMP, 2 PNG).
ExportType exportTypeFor(const char16_t* name, uint32_t filterIndex);
