#pragma once
#include <gtk/gtk.h>

#include "foundation/status.h"

// Shows a failed, reportable Status in an error box over the widget's
// window: the system's text for its error (or "Not enough memory"), then its
// message. Anything else shows nothing. The box runs a main loop.
void showStatusGtk(Status status, GtkWidget* owner);

// Shows one error box with the caption "Mirel plugin"; tests answer it in
// place of the user.
using ErrorBox = void (*)(GtkWidget* owner, const char* text);
extern ErrorBox showErrorBox;
