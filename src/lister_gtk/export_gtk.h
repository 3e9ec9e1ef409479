#pragma once
#include <gtk/gtk.h>

#include <cstddef>

#include "view/export_name.h"
#include "view/viewer_state.h"

// Asks for a file to save the shown picture in, proposing the shown file's
// name with "bmp": a UTF-8 path and its type (by its extension, else the
// chosen filter). False when the user cancels. The dialog runs a main loop,
// in which the host may destroy the viewer.
using ExportPathAsker = bool (*)(GtkWidget* owner, const ViewerState& state, char* path, size_t capacity,
                                 ExportType& type);
extern ExportPathAsker askExportPath;

// Writes the shown picture to `path`; a half-written file is deleted. A
// failure is shown in a box after the record was last read: false then.
bool writeExportAt(GtkWidget* owner, const ViewerState& state, const char* path, ExportType type);

// Puts the shown picture (as shown, not smoothed, not zoomed) on the
// clipboard as an image, in place of what it held; false when it cannot be made.
bool copyPictureGtk(const ViewerState& state);
