#pragma once
#include <gtk/gtk.h>

#include "settings/settings.h"

// The options dialog over a viewer: edits a copy of the module-wide settings
// and previews every change in the viewer through `preview` (which may find
// the viewer gone). Save publishes and writes them; Cancel previews
// `earlier` again. Modal: it runs a main loop.
using SettingsPreview = void (*)(GtkWidget* viewer, const Settings& settings);
void showOptionsDialogGtk(GtkWidget* viewer, const Settings& earlier, SettingsPreview preview);
