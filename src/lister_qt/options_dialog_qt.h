#pragma once
#include "settings/settings.h"

class QWidget;

// The options dialog over a viewer: edits a copy of the module-wide settings
// and previews every change in the viewer through `preview` (given null once
// the viewer is gone). Save publishes and writes them, telling a failure in a
// box; Cancel previews `earlier` again. Modal: it runs an event loop.
using SettingsPreviewQt = void (*)(QWidget* viewer, const Settings& settings);
void showOptionsDialogQt(QWidget* viewer, const Settings& earlier, SettingsPreviewQt preview);
