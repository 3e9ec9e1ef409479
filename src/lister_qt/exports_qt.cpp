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

namespace {

int sendCommand(void* listWin, int command, int parameter) {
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

}  // namespace

// Qt's allocations throw when memory runs out; nothing may be thrown into
// the host, which is no C++ program: the call then fails as a refusal would.
MIREL_EXPORT void* ListLoad(void* parentWin, char* fileToLoad, int showFlags) {
    // Anything but a Qt Widgets host gets a quiet refusal: the module that
    // loaded this door may be asked by another toolkit's host.
    QWidget* parent = hostWidget(parentWin);
    if (!parent) return nullptr;
    startListerModule();
    Status loaded{};
    try {
        if (ViewerState* state = openListerView(fileToLoad, showFlags, loaded)) {
            // Once made, the widget owns the record, whatever is thrown after.
            QWidget* viewer = createViewerWidgetQt(parent, state);
            if (!viewer) releaseViewer(state, true);
            return viewer;
        }
        // A file that is no picture is the next plug-in's quietly; a failure worth telling is told.
        showStatusQt(loaded, parent);
    } catch (...) {
    }
    return nullptr;
}

MIREL_EXPORT void ListCloseWindow(void* listWin) {
    try {
        delete viewerWidgetQt(listWin);
    } catch (...) {
    }
}

MIREL_EXPORT int ListSendCommand(void* listWin, int command, int parameter) {
    try {
        return sendCommand(listWin, command, parameter);
    } catch (...) {
        return LISTPLUGIN_ERROR;
    }
}

MIREL_EXPORT void ListGetDetectString(char* buffer, int bufferSize) { fillDetectString(buffer, bufferSize); }

// The host's own defaults are not used: the viewer keeps its settings itself.
MIREL_EXPORT void ListSetDefaultParams(void*) {}
