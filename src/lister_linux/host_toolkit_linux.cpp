#include "lister_linux/host_toolkit_linux.h"

#include <dlfcn.h>

namespace {

// Qt's core library exports this C function; a Qt host links it, so it is in
// the global scope. Null without Qt.
const char* qtVersion() {
    auto version = reinterpret_cast<const char* (*)()>(dlsym(RTLD_DEFAULT, "qVersion"));
    return version ? version() : nullptr;
}

// GTK 2 was started: its library is in the global scope and gtk_init opened
// the default display. Without a display, a widget or a box would start GTK
// in a process that never asked for it; a GTK 3 process would get a second
// GTK.
bool processRunsGtk2() {
    const auto* major = static_cast<const unsigned*>(dlsym(RTLD_DEFAULT, "gtk_major_version"));
    if (!major || *major != 2) return false;
    auto display = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    return display && display() != nullptr;
}

}  // namespace

HostToolkit processToolkit() {
    // Qt first: Qt's GTK theme starts GTK in a Qt process as well, whose
    // widgets are then still Qt's. The door is built against Qt 5; another
    // Qt's host is neither door's.
    if (const char* qt = qtVersion()) return qt[0] == '5' && qt[1] == '.' ? HostToolkit::qt5 : HostToolkit::none;
    if (processRunsGtk2()) return HostToolkit::gtk2;
    return HostToolkit::none;
}
