// The lister functions as Double Commander's GTK2 build calls them, through
// Mirel.wlx, which loads this door only in a process that runs GTK 2: the
// parent and the returned window are GtkWidget pointers, paths are UTF-8.
#include <gtk/gtk.h>

#include "lister_gtk/export_gtk.h"
#include "lister_gtk/message_box_gtk.h"
#include "lister_gtk/viewer_widget_gtk.h"
#include "view/lister_interface.h"
#include "view/lister_module_posix.h"

#define MIREL_EXPORT extern "C" __attribute__((visibility("default")))

MIREL_EXPORT GtkWidget* ListLoad(GtkWidget* parent, char* fileToLoad, int showFlags) {
    startListerModule();
    Status loaded{};
    if (ViewerState* state = openListerView(fileToLoad, showFlags, loaded)) {
        if (GtkWidget* widget = createViewerWidget(parent, state)) return widget;
        releaseViewer(state, true);
    }
    // A file that is no picture is the next plug-in's quietly; a failure worth telling is told.
    showStatusGtk(loaded, parent);
    return nullptr;
}

MIREL_EXPORT void ListCloseWindow(GtkWidget* listWindow) {
    if (widgetRecord(listWindow)) gtk_widget_destroy(listWindow);
}

MIREL_EXPORT int ListSendCommand(GtkWidget* listWindow, int command, int parameter) {
    ViewerState* state = widgetRecord(listWindow);
    if (!state) return LISTPLUGIN_ERROR;
    // Before the first draw there is nothing to copy.
    if (command == lc_copy)
        return state->frameState == frameReady && copyPictureGtk(*state) ? LISTPLUGIN_OK : LISTPLUGIN_ERROR;
    if (command != lc_newparams) return LISTPLUGIN_ERROR;
    takeHostParams(*state, parameter);
    refitViewerWidget(listWindow);
    return LISTPLUGIN_OK;
}

MIREL_EXPORT void ListGetDetectString(char* buffer, int bufferSize) { fillDetectString(buffer, bufferSize); }

// The host's own defaults are not used: the viewer keeps its settings itself.
MIREL_EXPORT void ListSetDefaultParams(void*) {}
