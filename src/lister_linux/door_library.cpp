#include "lister_linux/door_library.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "lister_linux/host_toolkit_linux.h"

namespace {

pthread_mutex_t doorLock = PTHREAD_MUTEX_INITIALIZER;
void* door = nullptr;
// Set once a toolkit was seen: its door is then loaded or known missing.
bool doorDecided = false;

const char* doorFileName(HostToolkit toolkit) {
    return toolkit == HostToolkit::qt5 ? "Mirel-qt.so" : "Mirel-gtk.so";
}

// The door's path: this module's folder and its file name. False when it
// does not fit.
bool doorPath(HostToolkit toolkit, char (&path)[PATH_MAX]) {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&doorPath), &info) || !info.dli_fname) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    const int folder = slash ? static_cast<int>(slash - info.dli_fname) : 1;
    const int written = std::snprintf(path, sizeof path, "%.*s/%s", folder, slash ? info.dli_fname : ".",
                                      doorFileName(toolkit));
    return written > 0 && written < static_cast<int>(sizeof path);
}

// A missing door is a quiet refusal; one that is there and does not load is
// a broken install, worth a line on the host's error output.
void* loadDoor(HostToolkit toolkit) {
    char path[PATH_MAX];
    if (!doorPath(toolkit, path) || access(path, F_OK) != 0) return nullptr;
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) std::fprintf(stderr, "Mirel: cannot load %s: %s\n", path, dlerror());
    return library;
}

}  // namespace

void* doorFunction(const char* name) {
    pthread_mutex_lock(&doorLock);
    if (!doorDecided) {
        const HostToolkit toolkit = processToolkit();
        if (toolkit != HostToolkit::none) {
            door = loadDoor(toolkit);
            doorDecided = true;
        }
    }
    void* library = door;
    pthread_mutex_unlock(&doorLock);
    return library ? dlsym(library, name) : nullptr;
}

void* loadedDoorFunction(const char* name) {
    pthread_mutex_lock(&doorLock);
    void* library = door;
    pthread_mutex_unlock(&doorLock);
    return library ? dlsym(library, name) : nullptr;
}
