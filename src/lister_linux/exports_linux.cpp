// The lister functions as Double Commander calls them on Linux, in either of
// its builds: this module answers what needs no toolkit and hands the rest
// to the door of the toolkit the process runs.
#include "formats/detect_string.h"
#include "lister_linux/door_library.h"
#include "view/lister_interface.h"

#define MIREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using LoadFunction = void* (*)(void* parent, char* fileToLoad, int showFlags);
using CloseFunction = void (*)(void* listWindow);
using SendCommandFunction = int (*)(void* listWindow, int command, int parameter);

}  // namespace

// In a process that runs neither toolkit, or with no door for it, the
// refusal is quiet and the host's own viewer shows the file.
MIREL_EXPORT void* ListLoad(void* parent, char* fileToLoad, int showFlags) {
    auto load = reinterpret_cast<LoadFunction>(doorFunction("ListLoad"));
    return load ? load(parent, fileToLoad, showFlags) : nullptr;
}

// A window exists only where a door made it, so these need no toolkit check.
MIREL_EXPORT void ListCloseWindow(void* listWindow) {
    if (auto close = reinterpret_cast<CloseFunction>(loadedDoorFunction("ListCloseWindow"))) close(listWindow);
}

MIREL_EXPORT int ListSendCommand(void* listWindow, int command, int parameter) {
    auto send = reinterpret_cast<SendCommandFunction>(loadedDoorFunction("ListSendCommand"));
    return send ? send(listWindow, command, parameter) : LISTPLUGIN_ERROR;
}

MIREL_EXPORT void ListGetDetectString(char* buffer, int bufferSize) { copyDetectString(buffer, bufferSize); }

// The host's own defaults are not used: the viewer keeps its settings itself.
MIREL_EXPORT void ListSetDefaultParams(void*) {}
