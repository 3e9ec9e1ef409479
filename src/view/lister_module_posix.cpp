/*
 * Carries a view from the host's open call to its close. The module's start reads the
 * configuration, each open copies the shared settings into a new guarded-heap record and loads the
 * file into it, and the close publishes changed settings before the record is freed.
 * startListerModule has to come first, since openListerView does not call it.
 */
#include "view/lister_module_posix.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/detect_string.h"
#include "formats/row_offset_table.h"
#include "foundation/guarded_heap.h"
#include "foundation/posix_file.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"
#include "view/export_picture.h"
#include "view/lister_interface.h"
#include "view/load_picture.h"
#include "view/paint_geometry.h"

namespace {

// The folder of the module this code was linked into.
std::string moduleFolder() {
    // dladdr looks up the module that contains this function's own address, so the folder is the
    // plugin's and not the host program's.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&moduleFolder), &info) || !info.dli_fname) return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/a/x.so" gives "/a"; "/x.so" would be cut to an empty string, so the root is returned by
    // name.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// $HOME, else the user's entry in the password database.
const char* homeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset.
    if (home && home[0]) return home;
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : nullptr;
}

}  // namespace

void startListerModule() {
    // The initialiser of a local static runs once, and a second thread calling meanwhile waits
    // until it has finished.
    static const bool started = [] {
        fillRowOffsetTable();
        ConfigFiles& files = moduleConfigFiles();
        if (files.read.empty()) files = configFilesFor(moduleFolder(), std::getenv("XDG_CONFIG_HOME"), homeFolder());
        initSettingsFrom(files);
        return true;
    }();
    (void)started;
}

ViewerState* openListerView(const char* path, int showFlags, Status& status) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) {
        status = statusNoMemory;
        return nullptr;
    }
    // Before the load, because selecting a format reads the record's settings.
    state->settings = snapshotSettings();
    status = loadPictureFile(*state, path);
    if (failed(status)) {
        releaseViewer(state, true);
        return nullptr;
    }
    state->hostFitMode = hostFitMode(showFlags);
    return state;
}

void closeListerView(ViewerState* state) {
    // Must precede releaseViewer, which zeroes the record.
    if (state->settingsDirty) publishSettingsTo(moduleConfigFiles(), state->settings, false, true);
    releaseViewer(state, true);
}

Status writeListerExport(const ViewerState& state, const char* path, ExportType type) {
    return exportToFile(state, type, path, replaceWholeFileAt);
}

void takeHostParams(ViewerState& state, int showFlags) {
    state.hostFitMode = hostFitMode(showFlags);
    fitOptionChanged(state);
}

void fillDetectString(char* buffer, int bufferSize) {
    if (bufferSize >= static_cast<int>(sizeof(ExtendedDetectString)))
        std::memcpy(buffer, ExtendedDetectString, sizeof(ExtendedDetectString));
    else if (bufferSize >= static_cast<int>(sizeof(DetectString)))
        std::memcpy(buffer, DetectString, sizeof(DetectString));
}
