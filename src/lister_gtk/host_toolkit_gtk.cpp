#include "lister_gtk/host_toolkit.h"

#include <dlfcn.h>
#include <gdk/gdk.h>

bool processRunsGtk() {
    // Qt's core library exports this C function; a Qt host links it, so it is
    // in the global scope. Checked first: Qt's GTK2 theme starts GTK as well.
    if (dlsym(RTLD_DEFAULT, "qVersion")) return false;
    // GTK was started (gtk_init opens the default display); without it a
    // widget or a box would open GTK in a process that never asked for it.
    return gdk_display_get_default() != nullptr;
}
