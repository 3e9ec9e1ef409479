// Mirel.wlx, the module users add to either build of Double Commander, in
// processes that run GTK 2, Qt or neither. Each row runs in a fresh process
// of this program (a toolkit once started, or Qt's library once loaded,
// cannot be taken out again), with a folder of its own holding the module
// and, as the row says, the doors: what ListLoad answers, which door was
// loaded from that folder, and what was printed.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/detect_string.h"
#include "view/lister_interface.h"

namespace {

constexpr char RowFlag[] = "--row";

enum class Process { neither, gtk, gtkStartedLater, qtOverGtk, qt6OverGtk };
enum class Door { missing, built, broken, both };

struct Row {
    const char* name;
    Process process;
    Door door;
    bool shown;       // ListLoad gives a widget
    bool doorLoaded;  // the GTK door from the row's folder is in the process
    bool oneLine;     // one line on the error output naming the door, else nothing
    bool qtDoorLoaded = false;
};

const Row rows[] = {
    {"a process that never started a toolkit", Process::neither, Door::built, false, false, false},
    {"a Qt host (GTK started too, by its theme)", Process::qtOverGtk, Door::built, false, false, false},
    // Qt's library but no Qt application: the Qt door is asked, and declines.
    {"a Qt host with both doors", Process::qtOverGtk, Door::both, false, false, false, true},
    // Qt 6's widgets are no Qt 5 door's, nor GTK's: Double Commander's Qt 6 build is refused.
    {"a Qt 6 host (GTK started too) with both doors", Process::qt6OverGtk, Door::both, false, false, false},
    {"a GTK host without the door", Process::gtk, Door::missing, false, false, false},
    {"a GTK host whose door does not load", Process::gtk, Door::broken, false, false, true},
    {"a GTK host with the door", Process::gtk, Door::built, true, true, false},
    // Asked once before its toolkit ran: refused then, served once it runs.
    {"a GTK host that asks before it starts GTK", Process::gtkStartedLater, Door::built, true, true, false},
};

// What a row's process saw, as bits of its exit status.
enum Fault {
    shownBit = 1,
    doorLoadedBit = 2,
    loadedTooEarly = 4,    // a door loaded (or a view given) before the first view in the toolkit
    commandFailed = 8,     // lc_newparams did not reach the door
    notDestroyed = 16,     // ListCloseWindow left the widget
    otherDetectString = 32,
    notSetUp = 64,
    qtDoorLoadedBit = 128,
};

std::string doorIn(const std::string& folder, const char* name = "Mirel-gtk.so") { return folder + "/" + name; }

bool doorLoaded(const std::string& folder, const char* name = "Mirel-gtk.so") {
    void* door = dlopen(doorIn(folder, name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (door) dlclose(door);
    return door != nullptr;
}

void markDestroyed(GtkWidget*, gpointer destroyed) { *static_cast<bool*>(destroyed) = true; }

// The row's process: starts what the row says, then calls the module as the
// host does (the defaults right after loading, then a view).
int runRow(const Row& row, const std::string& folder, std::string path, int argc, char** argv) {
    if (row.process != Process::neither && row.process != Process::gtkStartedLater) gtk_init(&argc, &argv);
    if (row.process == Process::qtOverGtk && !dlopen(MIREL_QT_STAND_IN, RTLD_NOW | RTLD_GLOBAL)) return notSetUp;
    if (row.process == Process::qt6OverGtk && !dlopen(MIREL_QT6_STAND_IN, RTLD_NOW | RTLD_GLOBAL)) return notSetUp;
    void* module = dlopen((folder + "/Mirel.wlx").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return notSetUp;
    auto setDefaults = reinterpret_cast<void (*)(void*)>(dlsym(module, "ListSetDefaultParams"));
    auto detect = reinterpret_cast<void (*)(char*, int)>(dlsym(module, "ListGetDetectString"));
    auto load = reinterpret_cast<GtkWidget* (*)(void*, char*, int)>(dlsym(module, "ListLoad"));
    auto send = reinterpret_cast<int (*)(GtkWidget*, int, int)>(dlsym(module, "ListSendCommand"));
    auto close = reinterpret_cast<void (*)(GtkWidget*)>(dlsym(module, "ListCloseWindow"));
    if (!setDefaults || !detect || !load || !send || !close) return notSetUp;

    int faults = 0;
    setDefaults(nullptr);
    char text[4096];
    detect(text, sizeof text);
    if (std::strcmp(text, ExtendedDetectString) != 0) faults |= otherDetectString;
    // Outside GTK the parent is a page that may not be read: only the
    // host's own door may look at it.
    void* unreadable = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Before any view there is no window: a command or a close is answered
    // without a door.
    if (send(static_cast<GtkWidget*>(unreadable), lc_newparams, 0) == LISTPLUGIN_OK) faults |= commandFailed;
    close(static_cast<GtkWidget*>(unreadable));
    if (doorLoaded(folder) || doorLoaded(folder, "Mirel-qt.so")) faults |= loadedTooEarly;
    if (row.process == Process::gtkStartedLater) {
        if (load(unreadable, path.data(), 0) || doorLoaded(folder)) faults |= loadedTooEarly;
        gtk_init(&argc, &argv);
    }
    const bool inGtk = row.process == Process::gtk || row.process == Process::gtkStartedLater;
    void* parent = inGtk ? static_cast<void*>(gtk_fixed_new()) : unreadable;
    GtkWidget* widget = load(parent, path.data(), 0);
    if (!widget) {
        // Refused: a window that is none of the module's is no command's and
        // nothing to close, and neither call loads a door.
        if (send(static_cast<GtkWidget*>(parent), lc_newparams, 0) == LISTPLUGIN_OK) faults |= commandFailed;
        close(static_cast<GtkWidget*>(parent));
    }
    if (doorLoaded(folder)) faults |= doorLoadedBit;
    if (doorLoaded(folder, "Mirel-qt.so")) faults |= qtDoorLoadedBit;
    if (!widget) return faults;
    faults |= shownBit;
    if (send(widget, lc_newparams, lcp_fittowindow) != LISTPLUGIN_OK) faults |= commandFailed;
    bool destroyed = false;
    g_signal_connect(widget, "destroy", G_CALLBACK(markDestroyed), &destroyed);
    close(widget);
    if (!destroyed) faults |= notDestroyed;
    return faults;
}

void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A screen of 6912 bytes: what it shows does not matter here.
std::string writeScreen(const std::string& folder) {
    const std::string path = folder + "/a.scr";
    std::ofstream(path, std::ios::binary) << std::string(6912, '\x55');
    return path;
}

TEST(LinuxModule, UsesTheDoorOfTheProcesssToolkitOrRefusesQuietly) {
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        char folderTemplate[] = "/tmp/mirel-module-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        const std::string folder = folderTemplate;
        copyFile(MIREL_LINUX_MODULE, folder + "/Mirel.wlx");
        if (row.door == Door::built || row.door == Door::both) copyFile(MIREL_GTK_DOOR, doorIn(folder));
        if (row.door == Door::both) copyFile(MIREL_QT_DOOR, doorIn(folder, "Mirel-qt.so"));
        if (row.door == Door::broken) std::ofstream(doorIn(folder)) << "not a library\n";
        const std::string screen = writeScreen(folder), printed = folder + "/stderr.txt";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int out = open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || dup2(out, 2) < 0) _exit(notSetUp);
            const std::string index = std::to_string(i);
            execl("/proc/self/exe", "mirel_linux_module_tests", RowFlag, index.c_str(), folder.c_str(), screen.c_str(),
                  static_cast<char*>(nullptr));
            _exit(notSetUp);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status) << ": " << readAll(printed);
        const int faults = WEXITSTATUS(status);
        const std::string text = readAll(printed);
        ASSERT_FALSE(faults & notSetUp) << text;
        EXPECT_EQ(bool(faults & shownBit), row.shown) << "the picture shown";
        EXPECT_EQ(bool(faults & doorLoadedBit), row.doorLoaded) << "the GTK door loaded from the module's folder";
        EXPECT_EQ(bool(faults & qtDoorLoadedBit), row.qtDoorLoaded) << "the Qt door loaded from the module's folder";
        EXPECT_FALSE(faults & loadedTooEarly) << "a door loaded for the defaults, the detect string, a command or a close before any view";
        EXPECT_FALSE(faults & otherDetectString) << "the module's own detect string";
        EXPECT_FALSE(faults & commandFailed) << "ListSendCommand handed on, or answered OK for a window not the module's";
        EXPECT_FALSE(faults & notDestroyed) << "ListCloseWindow handed on";
        if (row.oneLine) {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            EXPECT_NE(text.find(doorIn(folder)), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
        std::system(("rm -rf '" + folder + "'").c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], RowFlag) == 0) {
        const size_t index = std::strtoul(argv[2], nullptr, 10);
        return index < std::size(rows) ? runRow(rows[index], argv[3], argv[4], 1, argv) : notSetUp;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
