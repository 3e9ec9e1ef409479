// The lister functions as Double Commander's Qt5 build calls them: the
// parent is the viewer form's container QWidget (the host turns its LCL
// handle into it before the call), the returned window a QWidget that the
// host moves, resizes and focuses itself; paths are UTF-8.
#include <QWidget>

#include "lister_qt/export_qt.h"
#include "lister_qt/host_toolkit_qt.h"
#include "lister_qt/message_box_qt.h"
#include "lister_qt/viewer_widget_qt.h"
#include "view/lister_interface.h"
#include "view/lister_module_posix.h"

#define MIREL_EXPORT extern "C" __attribute__((visibility("default")))

MIREL_EXPORT void* ListLoad(void* parentWin, char* fileToLoad, int showFlags) {
    // Anything but a Qt Widgets host gets a quiet refusal: the module that
    // loaded this door may be asked by another toolkit's host.
    QWidget* parent = hostWidget(parentWin);
    if (!parent) return nullptr;
    startListerModule();
    Status loaded{};
    if (ViewerState* state = openListerView(fileToLoad, showFlags, loaded))
        return createViewerWidgetQt(parent, state);
    // A file that is no picture is the next plug-in's quietly; a failure worth telling is told.
    showStatusQt(loaded, parent);
    return nullptr;
}

MIREL_EXPORT void ListCloseWindow(void* listWin) { delete viewerWidgetQt(listWin); }

MIREL_EXPORT int ListSendCommand(void* listWin, int command, int parameter) {
    QWidget* viewer = viewerWidgetQt(listWin);
    if (!viewer) return LISTPLUGIN_ERROR;
    ViewerState& state = viewerRecordQt(viewer);
    // Before the first paint there is nothing to copy.
    if (command == lc_copy)
        return state.frameState == frameReady && copyPictureQt(state) ? LISTPLUGIN_OK : LISTPLUGIN_ERROR;
    if (command != lc_newparams) return LISTPLUGIN_ERROR;
    takeHostParams(state, parameter);
    refitViewerWidgetQt(viewer);
    return LISTPLUGIN_OK;
}

MIREL_EXPORT void ListGetDetectString(char* buffer, int bufferSize) { fillDetectString(buffer, bufferSize); }

// The host's own defaults are not used: the viewer keeps its settings itself.
MIREL_EXPORT void ListSetDefaultParams(void*) {}
