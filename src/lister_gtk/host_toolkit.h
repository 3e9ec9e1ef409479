#pragma once

// Whether the process runs GTK, so that a parent handed in is a GtkWidget
// and a box may be shown. Told from the process itself, never from the
// parent: in a Qt host the parent is a QWidget, and reading it as a GTK
// object reads memory GTK knows nothing of.
bool processRunsGtk();
