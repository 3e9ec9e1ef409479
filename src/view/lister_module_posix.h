#pragma once
// What a Linux lister door does for the host's calls whatever its toolkit:
// the module's start, a view's record for a file, and its end.
#include "foundation/status.h"
#include "view/export_name.h"
#include "view/viewer_state.h"

// Once, before the first view (not at load, before the core's own
// initialisers run): the row table, and the settings from Mirel.cfg beside
// this module or in the user's configuration folder (moduleConfigFiles, when
// a test has not set them).
void startListerModule();

// A record for the file at `path` (the host's bytes), its picture selected
// and the host's fit flags taken; null when there is none, with the status
// (a failure worth telling is reportable; a file that is no picture is quiet).
ViewerState* openListerView(const char* path, int showFlags, Status& status);

// The view's end: the zoom and smoothing chosen in it are what new views
// start with, and are saved (a failed save is not told: closing cannot wait
// on a box); then the record is released.
void closeListerView(ViewerState* state);

// The shown picture written to `path` as a file of that type, whole or not
// at all, through a new file renamed into place (what was there is kept on
// a failure; a link there is replaced); the status for the door to tell.
Status writeListerExport(const ViewerState& state, const char* path, ExportType type);

// The host's lc_newparams: its fit flags decide again, over the view's own switch.
void takeHostParams(ViewerState& state, int showFlags);

// The host's detect string: the whole extended string where it fits, else
// the short one, else nothing (a cut string would mean something else).
void fillDetectString(char* buffer, int bufferSize);
