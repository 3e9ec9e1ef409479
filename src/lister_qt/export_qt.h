#pragma once
#include <string>

#include "view/export_name.h"
#include "view/viewer_state.h"

class QWidget;

// Asks for a file to save the shown picture in, proposing the shown file's
// name with "bmp": the path as the file system takes it, and its type (by
// its extension, else the chosen filter). False when the user cancels. The
// dialog runs an event loop, in which the host may destroy the viewer.
using ExportPathAskerQt = bool (*)(QWidget* owner, const ViewerState& state, std::string& path, ExportType& type);
extern ExportPathAskerQt askExportPathQt;

// Writes the shown picture to `path`; a half-written file is deleted. A
// failure is shown in a box after the record was last read: false then.
bool writeExportAtQt(QWidget* owner, const ViewerState& state, const char* path, ExportType type);

// Puts the shown picture (as shown, not smoothed, not zoomed) on the
// clipboard as an image, in place of what it held; false when it cannot be made.
bool copyPictureQt(const ViewerState& state);
