// The lister functions as Double Commander's GTK2 build calls them: the
// parent and the returned window are GtkWidget pointers, paths are UTF-8.
#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstring>
#include <string>

#include "formats/detect_string.h"
#include "formats/row_offset_table.h"
#include "foundation/guarded_heap.h"
#include "lister_gtk/export_gtk.h"
#include "lister_gtk/host_toolkit.h"
#include "lister_gtk/message_box_gtk.h"
#include "lister_gtk/viewer_widget_gtk.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"
#include "view/lister_interface.h"
#include "view/load_picture.h"
#include "view/paint_geometry.h"

#define MIREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The folder this module was loaded from.
std::string moduleFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&moduleFolder), &info) || !info.dli_fname) return ".";
    gchar* folder = g_path_get_dirname(info.dli_fname);
    std::string result = folder;
    g_free(folder);
    return result;
}

// Once, before the first view (not at load, before the core's own
// initialisers run).
void startModule() {
    static const bool started = [] {
        fillRowOffsetTable();
        ConfigFiles& files = moduleConfigFiles();
        if (files.read.empty()) files = configFilesFor(moduleFolder(), g_getenv("XDG_CONFIG_HOME"), g_get_home_dir());
        initSettingsFrom(files);
        return true;
    }();
    (void)started;
}

}  // namespace

MIREL_EXPORT GtkWidget* ListLoad(GtkWidget* parent, char* fileToLoad, int showFlags) {
    // Another toolkit's host (Double Commander's Qt build loads this module
    // too) gets a quiet refusal, and its viewer shows the file.
    if (!processRunsGtk()) return nullptr;
    startModule();
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) {
        showStatusGtk(statusNoMemory, parent);
        return nullptr;
    }
    state->settings = snapshotSettings();
    const Status loaded = loadPictureFile(*state, fileToLoad);
    if (!failed(loaded)) {
        state->hostFitMode = hostFitMode(showFlags);
        if (GtkWidget* widget = createViewerWidget(parent, state)) return widget;
    }
    releaseViewer(state, true);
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
    state->hostFitMode = hostFitMode(parameter);
    fitOptionChanged(*state);
    refitViewerWidget(listWindow);
    return LISTPLUGIN_OK;
}

MIREL_EXPORT void ListGetDetectString(char* buffer, int bufferSize) {
    if (bufferSize >= static_cast<int>(sizeof(ExtendedDetectString)))
        std::memcpy(buffer, ExtendedDetectString, sizeof(ExtendedDetectString));
    else if (bufferSize >= static_cast<int>(sizeof(DetectString)))
        std::memcpy(buffer, DetectString, sizeof(DetectString));
}

// The host's own defaults are not used: the viewer keeps its settings itself.
MIREL_EXPORT void ListSetDefaultParams(void*) {}
