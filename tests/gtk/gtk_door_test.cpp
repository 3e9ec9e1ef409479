// The GTK door through its exported functions, as Double Commander's GTK2
// build calls them: the widget put in the host's container, the picture it
// draws (read back from the widget's window), what it refuses, and a soak of
// open and close that must leave no heap, file or timer behind. Runs under
// the sanitizers, on a display of its own (xvfb-run).
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "container_files.h"
#include "kinds_of_files.h"
#include "formats/row_offset_table.h"
#include "foundation/os_posix_testing.h"
#include "foundation/guarded_heap.h"
#include "plugin/export_gtk.h"
#include "plugin/message_box_gtk.h"
#include "plugin/module_gtk.h"
#include "plugin/viewer_widget_gtk.h"
#include "rgb_picture.h"
#include "screen_builder.h"
#include "settings/settings_store.h"
#include "view/bmp.h"
#include "view/png.h"

extern "C" {
// The sanitizer's count of bytes in use (the GCC build ships no header for it).
size_t __sanitizer_get_current_allocated_bytes();
GtkWidget* ListLoad(GtkWidget* parent, char* fileToLoad, int showFlags);
void ListCloseWindow(GtkWidget* listWindow);
int ListSendCommand(GtkWidget* listWindow, int command, int parameter);
}

namespace {

// Every error box the door shows, in place of the user; a test that expects
// none fails when one was shown (see main).
std::vector<std::string> boxes;
void recordBox(GtkWidget*, const char* text) { boxes.push_back(text); }

class GtkDoor : public testing::Test {
protected:
    void SetUp() override { boxes.clear(); }
    void TearDown() override {
        for (const std::string& text : boxes) ADD_FAILURE() << "an error box no test expected: " << text;
    }
};

// A host's viewer: a top-level window around the container it hands plug-ins.
struct Host {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    explicit Host(int width = 800, int height = 600) {
        gtk_container_add(GTK_CONTAINER(window), fixed);
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        gtk_widget_show_all(window);
    }
    ~Host() { gtk_widget_destroy(window); }
    size_t children() const {
        GList* list = gtk_container_get_children(GTK_CONTAINER(fixed));
        const size_t n = g_list_length(list);
        g_list_free(list);
        return n;
    }
};

void settle() {
    for (int i = 0; i < 50 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
    gdk_window_process_all_updates();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

std::string writeFile(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = std::string(testing::TempDir()) + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

GtkWidget* load(Host& host, const std::string& path, int flags, int width = 640, int height = 480) {
    std::string copy = path;
    GtkWidget* widget = ListLoad(host.fixed, copy.data(), flags);
    if (widget) gtk_widget_set_size_request(widget, width, height);  // as the host sizes it
    settle();
    return widget;
}

// The X windows under the host's window: each viewer has one of its own.
size_t windowsUnder(GdkWindow* window) {
    GList* children = gdk_window_get_children(window);
    size_t n = 0;
    for (GList* c = children; c; c = c->next) n += 1 + windowsUnder(GDK_WINDOW(c->data));
    g_list_free(children);
    return n;
}

// A picture's pixels as 0x00RRGGBB, top row first.
std::vector<uint32_t> rgbOf(GdkPixbuf* image) {
    std::vector<uint32_t> rgb;
    const guchar* pixels = gdk_pixbuf_get_pixels(image);
    for (int y = 0; y < gdk_pixbuf_get_height(image); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(image); ++x) {
            const guchar* p = pixels + y * gdk_pixbuf_get_rowstride(image) + x * gdk_pixbuf_get_n_channels(image);
            rgb.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return rgb;
}

size_t openFiles() {
    size_t n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}

// At the viewer's zoom of 3 (its default, no fit asked), centred in 640 x 480.
TEST_F(GtkDoor, DrawsTheScreenAtItsZoom) {
    const std::vector<uint8_t> screen = randomBytes(6912, 901);
    Host host;
    GtkWidget* widget = load(host, writeFile("door.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(host.children(), 1u);
    GdkPixbuf* shown = gdk_pixbuf_get_from_drawable(nullptr, gtk_widget_get_window(widget), nullptr, 0, 0, 0, 0, 640, 480);
    ASSERT_NE(shown, nullptr);
    uint32_t width, height;
    const std::vector<uint32_t> want = shownAlone(screen, "scr", width, height);
    const std::vector<uint32_t> got = rgbOf(shown);
    int wrong = 0;
    // 768 x 576 does not fit 640 x 480: the middle of the picture shows.
    const int left = (768 - 640) / 2, top = (576 - 480) / 2;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) wrong += got[size_t(y) * 640 + x] != want[size_t((y + top) / 3) * width + (x + left) / 3];
    EXPECT_EQ(wrong, 0);
    g_object_unref(shown);
    ListCloseWindow(widget);
    settle();
    EXPECT_EQ(host.children(), 0u);
}

// Every kind of file at 1:1, a margin of border around it, each pixel as
// the core shows the same bytes alone under the file's name.
TEST_F(GtkDoor, EveryKindIsShownAsTheCoreShowsIt) {
    const Settings kept = snapshotSettings();
    sharedSettings.zoom = 4;
    constexpr int Margin = 10;
    const Bytes standard = steady(randomBytes(6912, 911)), gigascreen = steady(steady(randomBytes(13824, 912)), 6912);
    Bytes snapshot = steady(randomBytes(49179, 913), 27);
    Bytes tape;
    appendTapBlock(tape, flagged(standard));
    std::vector<KindOfFile> kinds = {
        {"screen.scr", standard, standard, ""},
        {"giga.img", gigascreen, gigascreen, ""},
        {"snapshot.sna", snapshot, Bytes(snapshot.begin() + 27, snapshot.begin() + 27 + 6912), ""},
        {"tape.tap", tape, standard, ""},
        {"multicolour.mlt", randomBytes(12288, 914), randomBytes(12288, 914), ""},
    };
    for (KindOfFile& k : everyNewKindOfFile()) kinds.push_back(std::move(k));
    Host host(1000, 800);
    for (const KindOfFile& k : kinds) {
        uint32_t width, height;
        const std::vector<uint32_t> want = shownAlone(k.picture, k.extension, width, height);
        GtkWidget* widget = load(host, writeFile(k.name, k.file), 0, int(width) + 2 * Margin, int(height) + 2 * Margin);
        ASSERT_NE(widget, nullptr) << k.name;
        GdkPixbuf* shown = gdk_pixbuf_get_from_drawable(nullptr, gtk_widget_get_window(widget), nullptr, Margin, Margin,
                                                        0, 0, int(width), int(height));
        ASSERT_NE(shown, nullptr) << k.name;
        EXPECT_EQ(rgbOf(shown), want) << k.name;
        g_object_unref(shown);
        ListCloseWindow(widget);
        settle();
    }
    sharedSettings = kept;
}

TEST_F(GtkDoor, RefusesWhatItCannotShow) {
    Host host;
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"no layout", writeFile("door.bin", randomBytes(5000, 902))},
        {"empty", writeFile("door.empty", {})},
        {"missing", std::string(testing::TempDir()) + "no such file.scr"},
        {"a folder", testing::TempDir()},
    };
    for (const auto& c : cases) {
        const size_t bytes = __sanitizer_get_current_allocated_bytes();
        for (int i = 0; i < 20; ++i) EXPECT_EQ(load(host, c.path, 0), nullptr) << c.what;
        EXPECT_EQ(host.children(), 0u) << c.what;
        EXPECT_LT(__sanitizer_get_current_allocated_bytes(), bytes + 16 * 1024) << c.what << ": nothing kept";
    }
    EXPECT_EQ(ListSendCommand(host.fixed, 2, 0), 1) << "a widget not ours is left alone";
}

// In a Qt host (Qt's core library in the process) every file is refused
// quietly and the parent, a QWidget there, is never read: here a page that
// may not be read. No memory for the view, which a GTK host is told of,
// shows no box either. Qt cannot be taken out of a process again, so the Qt
// host is a child process; the file itself is shown here.
TEST_F(GtkDoor, AQtHostGetsAQuietRefusalWithoutItsParentRead) {
    const std::string path = writeFile("qt host.scr", randomBytes(6912, 920));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED || !dlopen(MIREL_QT_STAND_IN, RTLD_NOW | RTLD_GLOBAL)) _exit(9);
        auto* parent = static_cast<GtkWidget*>(page);
        std::string copy = path;
        int faults = ListLoad(parent, copy.data(), 2) ? 1 : 0;
        failHeapAllocations(0, 1);
        faults |= ListLoad(parent, copy.data(), 2) ? 2 : 0;
        failHeapAllocations(0, 0);
        faults |= boxes.empty() ? 0 : 4;
        _exit(faults);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the Qt host died of signal " << WTERMSIG(status);
    const int faults = WEXITSTATUS(status);
    EXPECT_FALSE(faults & 1) << "a picture was taken in the Qt host";
    EXPECT_FALSE(faults & 2) << "no memory: refused in the Qt host";
    EXPECT_FALSE(faults & 4) << "a box was shown in the Qt host";
    EXPECT_NE(faults, 9) << "the Qt stand-in was not loaded";
    Host host;
    GtkWidget* widget = load(host, path, 0);
    EXPECT_NE(widget, nullptr) << "shown in a GTK process";
    if (widget) ListCloseWindow(widget);
    settle();
}

// A key as the host's window system delivers it to the focused widget.
bool press(GtkWidget* widget, guint keyval, guint modifiers = 0) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->key.keyval = keyval;
    event->key.state = modifiers;
    const bool handled = gtk_widget_event(widget, event);
    gdk_event_free(event);
    settle();
    return handled;
}

// The picture the clipboard holds.
std::vector<uint32_t> clipboardPicture(int& width, int& height) {
    GdkPixbuf* image = gtk_clipboard_wait_for_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    width = height = 0;
    if (!image) return {};
    width = gdk_pixbuf_get_width(image);
    height = gdk_pixbuf_get_height(image);
    std::vector<uint32_t> rgb = rgbOf(image);
    g_object_unref(image);
    return rgb;
}

// Ctrl+C and the host's copy command put the picture as shown (here
// inverted) on the clipboard, at 1:1 whatever the zoom.
TEST_F(GtkDoor, CopyPutsThePictureAsShownOnTheClipboard) {
    const std::vector<uint8_t> screen = randomBytes(6912, 904);
    Host host;
    GtkWidget* widget = load(host, writeFile("copy.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    uint32_t width, height;
    const std::vector<uint32_t> shown = shownAlone(screen, "scr", width, height);
    ASSERT_TRUE(press(widget, GDK_i));
    for (int way = 0; way < 2; ++way) {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "earlier", -1);
        if (way == 0)
            EXPECT_TRUE(press(widget, GDK_c, GDK_CONTROL_MASK));
        else
            EXPECT_EQ(ListSendCommand(widget, 1, 0), 0);
        int w, h;
        const std::vector<uint32_t> copied = clipboardPicture(w, h);
        ASSERT_EQ(w, 256) << way;
        ASSERT_EQ(h, 192) << way;
        int wrong = 0;
        for (size_t i = 0; i < copied.size(); ++i) {
            // Inverted: every pixel takes the other of its cell's two colours.
            const size_t x = i % 256, y = i / 256;
            const uint8_t a = screen[6144 + 32 * (y / 8) + x / 8];
            const uint32_t ink = builtInPalette[(a & 7) + (a & 64 ? 8 : 0)],
                           paper = builtInPalette[((a >> 3) & 7) + (a & 64 ? 8 : 0)];
            wrong += copied[i] != (shown[i] == ink ? paper : ink);
        }
        EXPECT_EQ(wrong, 0) << way;
    }
    ListCloseWindow(widget);
    settle();
}

// The menu the right button opens, as its items' labels, ticks and whether
// they can be chosen; `choose` is activated as a click would.
struct MenuItem {
    std::string label;
    int ticked;  // -1: no tick box
    bool sensitive;
    bool operator==(const MenuItem& o) const { return label == o.label && ticked == o.ticked && sensitive == o.sensitive; }
};
void PrintTo(const MenuItem& item, std::ostream* out) {
    *out << item.label << (item.ticked < 0 ? "" : item.ticked ? " ticked" : " unticked") << (item.sensitive ? "" : " greyed");
}

std::vector<MenuItem> rightClick(GtkWidget* widget, const char* choose = nullptr) {
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->button.button = 3;
    gtk_widget_event(widget, event);
    gdk_event_free(event);
    settle();
    std::vector<MenuItem> items;
    GtkWidget* menu = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(child)) menu = child;
    }
    g_list_free(windows);
    if (!menu) return items;
    GtkWidget* chosen = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* c = children; c; c = c->next) {
        GtkWidget* item = GTK_WIDGET(c->data);
        const char* label = gtk_label_get_label(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item))));
        items.push_back({label, GTK_IS_CHECK_MENU_ITEM(item) ? int(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item))) : -1,
                         gtk_widget_get_sensitive(item) != 0});
        if (choose && items.back().label == choose) chosen = item;
    }
    g_list_free(children);
    if (chosen) gtk_menu_item_activate(GTK_MENU_ITEM(chosen));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    settle();
    return items;
}

// The same commands as the keys, their state ticked; a tape's steps only
// for a file of several screens, greyed where no screen lies that way.
TEST_F(GtkDoor, TheMenuShowsAndSwitchesTheViewersState) {
    const std::vector<uint8_t> screen = randomBytes(6912, 906);
    Host host;
    GtkWidget* widget = load(host, writeFile("menu.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    const std::vector<MenuItem> plain = {
        {"_Copy", -1, true},         {"_Fit to window", 0, true}, {"_Multicolour in colour", 0, true},
        {"_Config...", -1, true},    {"Save _BMP...", -1, true},  {"_Attributes", 1, true},
        {"_Invert", 0, true},        {"Zoom filter", 0, true},    {"Smooth filter", 0, true},
    };
    EXPECT_EQ(rightClick(widget, "_Invert"), plain);
    std::vector<MenuItem> inverted = plain;
    inverted[6].ticked = 1;
    EXPECT_EQ(rightClick(widget, "_Fit to window"), inverted) << "the switch took";
    inverted[1].ticked = 1;
    EXPECT_EQ(rightClick(widget), inverted) << "fitted now";
    ListCloseWindow(widget);
    settle();

    std::vector<uint8_t> tape;
    for (int i = 0; i < 2; ++i) appendTapBlock(tape, flagged(randomBytes(6912, 907 + i)));
    widget = load(host, writeFile("menu.tap", tape), 0);
    ASSERT_NE(widget, nullptr);
    std::vector<MenuItem> steps = plain;
    steps.push_back({"_Next screen", -1, true});
    steps.push_back({"_Previous screen", -1, false});
    EXPECT_EQ(rightClick(widget, "_Next screen"), steps);
    steps[9].sensitive = false;
    steps[10].sensitive = true;
    EXPECT_EQ(rightClick(widget), steps) << "at the last screen";
    ListCloseWindow(widget);
    settle();
}

// The save dialog is answered here: a path and what the dialog gives.
struct SaveAnswer {
    std::string path;
    ExportType type;
    bool chosen;
    GtkWidget* closeFirst;  // the host closes the viewer while the dialog is open
} answer;

bool answerSave(GtkWidget*, const ViewerState&, char* path, size_t capacity, ExportType& type) {
    if (answer.closeFirst) ListCloseWindow(answer.closeFirst);
    if (!answer.chosen || answer.path.size() >= capacity) return false;
    std::memcpy(path, answer.path.c_str(), answer.path.size() + 1);
    type = answer.type;
    return true;
}

// What the encoders make of the screen as the viewer first shows it.
std::vector<uint8_t> encoded(const std::vector<uint8_t>& screen, ExportType type) {
    Settings settings = defaultSettings();
    std::memcpy(settings.paletteColours, builtInPalette, sizeof builtInPalette);
    FormatStorage storage;
    EXPECT_FALSE(failed(selectFormat(screen.data(), screen.size(), settings, storage)));
    std::vector<uint8_t> indexes(PicturePixels);
    uint32_t colours[256], border[8];
    int32_t count = 0;
    formatIn(storage)->render(indexes.data(), colours, count, border, RenderOptions{false, false, true}, settings);
    formatIn(storage)->detach();
    uint8_t* block = nullptr;
    size_t bytes = 0;
    const Status made = type == ExportType::png
                            ? encodePng(indexes.data(), colours, count, PictureWidth, PictureHeight, block, bytes)
                            : encodeBmp(indexes.data(), colours, count, PictureWidth, PictureHeight, block, bytes);
    EXPECT_FALSE(failed(made));
    std::vector<uint8_t> file(block, block + bytes);
    guardedFree(block);
    return file;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

// 'b' writes what the encoders make of the shown picture, of the chosen
// type; a cancel writes nothing, a failure is told in a box and leaves no
// file, and a viewer closed while the dialog was open writes nothing.
TEST_F(GtkDoor, SaveWritesTheChosenTypeOrTellsWhy) {
    const std::vector<uint8_t> screen = randomBytes(6912, 905);
    uint32_t width, height;
    const std::vector<uint32_t> shown = shownAlone(screen, "scr", width, height);
    Host host;
    const std::string folder = testing::TempDir();
    const struct {
        const char* what;
        SaveAnswer answer;
        bool written;
        const char* box;
    } cases[] = {
        {"BMP", {folder + "saved.bmp", ExportType::bmp, true, nullptr}, true, nullptr},
        {"PNG", {folder + "saved.png", ExportType::png, true, nullptr}, true, nullptr},
        {"cancelled", {folder + "cancelled.bmp", ExportType::bmp, false, nullptr}, false, nullptr},
        {"no such folder", {folder + "missing/saved.bmp", ExportType::bmp, true, nullptr}, false,
         "No such file or directory"},
        {"closed meanwhile", {folder + "closed.bmp", ExportType::bmp, true, nullptr}, false, nullptr},
        // tools/setup.sh mounts a 16 KiB file system there, which the BMP overflows.
        {"a full disk", {"/tmp/mirel-full/saved.bmp", ExportType::bmp, true, nullptr}, false,
         "No space left on device"},
    };
    const ExportPathAsker dialog = askExportPath;
    askExportPath = answerSave;
    for (const auto& c : cases) {
        std::remove(c.answer.path.c_str());
        GtkWidget* widget = load(host, writeFile("save.scr", screen), 0);
        ASSERT_NE(widget, nullptr);
        answer = c.answer;
        if (std::string(c.what) == "closed meanwhile") answer.closeFirst = widget;
        boxes.clear();
        EXPECT_TRUE(press(widget, GDK_b)) << c.what;
        const std::vector<uint8_t> written = readFile(c.answer.path);
        if (!c.written) {
            EXPECT_TRUE(written.empty()) << c.what;
        } else {
            EXPECT_EQ(written, encoded(screen, c.answer.type)) << c.what;
        }
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.what;
        boxes.clear();
        if (!answer.closeFirst) ListCloseWindow(widget);
        settle();
        EXPECT_EQ(host.children(), 0u) << c.what;
    }
    askExportPath = dialog;
}

// The options dialog, driven from inside its own main loop as a user would:
// what `drive` does to its controls by name, then Save or Cancel.
struct DialogDrive {
    std::function<void(GtkWidget* dialog)> drive;
    gint response;
    bool found;
};

GtkWidget* named(GtkWidget* root, const char* name) {
    if (std::string(gtk_widget_get_name(root)) == name) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* c = children; c && !found; c = c->next) found = named(GTK_WIDGET(c->data), name);
    g_list_free(children);
    return found;
}

gboolean driveDialog(gpointer data) {
    auto& d = *static_cast<DialogDrive*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        const gchar* title = gtk_window_get_title(GTK_WINDOW(w->data));
        if (!title || std::string(title) != "Mirel options" || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        d.found = true;
        d.drive(GTK_WIDGET(w->data));
        gtk_dialog_response(GTK_DIALOG(w->data), d.response);
    }
    g_list_free(windows);
    return d.found ? FALSE : TRUE;  // again until the dialog is up
}

void runOptions(GtkWidget* viewer, DialogDrive& drive) {
    const guint source = g_timeout_add(20, driveDialog, &drive);
    rightClick(viewer, "_Config...");
    if (!drive.found) g_source_remove(source);
}

// Every change shows in the viewer at once; Save writes them all to the
// file, Cancel shows the viewer as it was.
TEST_F(GtkDoor, TheOptionsDialogPreviewsAndSaves) {
    const std::string config = moduleConfigFiles().write;
    const Settings kept = snapshotSettings();
    {
        std::ofstream(config) << "[mirel]\nzoom=12\n[palette_mono]\n0=000000\n1=111111\n2=222222\n3=333333\n"
                                 "4=444444\n5=555555\n6=666666\n7=777777\n8=888888\n9=999999\nA=AAAAAA\n"
                                 "B=BBBBBB\nC=CCCCCC\nD=DDDDDD\nE=EEEEEE\nF=FFFFFF\n";
    }
    Host host;
    GtkWidget* widget = load(host, writeFile("options.scr", randomBytes(6912, 909)), 0);
    ASSERT_NE(widget, nullptr);
    Settings seen{};
    DialogDrive change{[&](GtkWidget* dialog) {
                           gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(named(dialog, "fit-on")), TRUE);
                           gtk_spin_button_set_value(GTK_SPIN_BUTTON(named(dialog, "attribute")), 56);
                           gtk_spin_button_set_value(GTK_SPIN_BUTTON(named(dialog, "flash-rate")), 100);
                           gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(named(dialog, "border-palette")), TRUE);
                           gtk_spin_button_set_value(GTK_SPIN_BUTTON(named(dialog, "border-palette-colour")), 2);
                           gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(named(dialog, "crisp-zoom")), TRUE);
                           gtk_combo_box_set_active(GTK_COMBO_BOX(named(dialog, "palette")), 1);
                           settle();
                           seen = widgetRecord(widget)->settings;
                       },
                       GTK_RESPONSE_CANCEL, false};
    runOptions(widget, change);
    ASSERT_TRUE(change.found);
    EXPECT_EQ(seen.fitToWindow, 2) << "previewed";
    EXPECT_EQ(seen.bwattr, 56);
    EXPECT_EQ(seen.flashrate, 100u);
    EXPECT_EQ(seen.border, -16 + 2);
    EXPECT_TRUE(seen.crispZoom);
    EXPECT_EQ(seen.paletteColours[10], 0xAAAAAAu) << "the palette section chosen";
    EXPECT_EQ(widgetRecord(widget)->settings.bwattr, kept.bwattr) << "cancelled: as it was";
    EXPECT_EQ(widgetRecord(widget)->settings.paletteColours[10], kept.paletteColours[10]);

    change.response = GTK_RESPONSE_ACCEPT;
    change.found = false;
    runOptions(widget, change);
    const std::vector<uint8_t> saved = readFile(config);
    const std::string text(saved.begin(), saved.end());
    for (const char* line : {"bwattr=56\n", "flashrate=100\n", "fitToWindow=2\n", "border=-14\n", "crispZoom=1\n",
                             "palette=palette_mono\n", "[palette_mono]\n0=000000\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(snapshotSettings().bwattr, 56) << "what new views start with";
    ListCloseWindow(widget);
    settle();
    sharedSettings = kept;
    std::remove(config.c_str());
}

// A zoom chosen in a view is what the next one starts with, and is saved
// in the configuration file, beside what the file held.
TEST_F(GtkDoor, TheZoomChosenIsSavedForTheNextView) {
    const std::string config = moduleConfigFiles().write;
    const std::vector<uint8_t> screen = randomBytes(6912, 908);
    Host host;
    GtkWidget* widget = load(host, writeFile("zoom.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    const int32_t before = widgetRecord(widget)->settings.zoom;
    EXPECT_TRUE(press(widget, GDK_plus));
    const int32_t chosen = widgetRecord(widget)->settings.zoom;
    EXPECT_GT(chosen, before);
    ListCloseWindow(widget);
    settle();
    const std::vector<uint8_t> saved = readFile(config);
    const std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find("[mirel]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("zoom=" + std::to_string(chosen) + "\n"), std::string::npos) << text;
    widget = load(host, writeFile("zoom.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widgetRecord(widget)->settings.zoom, chosen);
    // Back as it was, for the tests after this one.
    EXPECT_TRUE(press(widget, GDK_minus));
    ListCloseWindow(widget);
    settle();
}

// A view that finds no memory for its record or for the file's bytes says so
// and shows nothing.
TEST_F(GtkDoor, NoMemoryForAViewIsTold) {
    const std::string path = writeFile("memory.scr", randomBytes(6912, 915));
    Host host;
    for (int after : {0, 1}) {
        boxes.clear();
        failHeapAllocations(after, 1);
        EXPECT_EQ(load(host, path, 0), nullptr) << after;
        failHeapAllocations(0, 0);
        EXPECT_EQ(boxes, std::vector<std::string>{"Not enough memory"}) << after;
        EXPECT_EQ(host.children(), 0u) << after;
    }
    boxes.clear();
}

// Smoothing that finds no memory leaves the picture unsmoothed and says so
// in a box, once a view.
TEST_F(GtkDoor, SmoothingWithoutMemoryIsToldOnce) {
    Host host;
    GtkWidget* widget = load(host, writeFile("smooth.scr", randomBytes(6912, 910)), 0);
    ASSERT_NE(widget, nullptr);
    failHeapAllocations(0, 2);
    EXPECT_TRUE(press(widget, GDK_u));
    failHeapAllocations(0, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{FilterErrorText});
    boxes.clear();
    failHeapAllocations(0, 2);
    EXPECT_TRUE(press(widget, GDK_i));
    failHeapAllocations(0, 0);
    EXPECT_TRUE(boxes.empty()) << "told once";
    EXPECT_TRUE(press(widget, GDK_u));  // off again, for the settings the next tests start from
    ListCloseWindow(widget);
    settle();
}

// A failed status's boxes: the system's text, then the message; nothing for
// success or a quiet failure.
TEST_F(GtkDoor, TheBoxesOfAFailure) {
    const struct {
        Status status;
        std::vector<std::string> boxes;
    } cases[] = {
        {statusOk, {}},
        {statusQuietFailure, {}},
        {statusNoMemory, {"Not enough memory"}},
        {reportedFailure("Error encoding PNG"), {"Error encoding PNG"}},
        {osErrorFailure(ENOSPC), {"No space left on device"}},
        {osErrorFailure(EACCES, "Error writing"), {"Permission denied", "Error writing"}},
    };
    for (const auto& c : cases) {
        boxes.clear();
        showStatusGtk(c.status, nullptr);
        EXPECT_EQ(boxes, c.boxes);
    }
    boxes.clear();
}

// Flashing pictures run a timer; each cycle opens, draws and closes one.
TEST_F(GtkDoor, SoakOfViewersLeavesNothingBehind) {
    std::vector<uint8_t> screen = randomBytes(6912, 903);
    for (int i = 6144; i < 6912; i += 5) screen[i] |= 0x80;
    const std::string path = writeFile("flash.scr", screen);
    Host host;
    auto cycle = [&] {
        GtkWidget* widget = load(host, path, 2);
        ASSERT_NE(widget, nullptr);
        ListSendCommand(widget, 2, 0);
        settle();
        ListCloseWindow(widget);
        settle();
    };
    for (int i = 0; i < 50; ++i) cycle();
    const size_t files = openFiles(), bytes = __sanitizer_get_current_allocated_bytes();
    const size_t windows = windowsUnder(gtk_widget_get_window(host.window));
    for (int i = 0; i < 1000; ++i) cycle();
    EXPECT_EQ(openFiles(), files);
    EXPECT_EQ(windowsUnder(gtk_widget_get_window(host.window)), windows);
    // A leak of the smallest block the door makes (its 32-byte record) a cycle would add 32 000.
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), bytes + 16 * 1024) << "no growth with the cycles";
    EXPECT_EQ(host.children(), 0u);
    // A timer left behind would fire into a freed record now.
    const gint64 until = g_get_monotonic_time() + 800 * 1000;
    while (g_get_monotonic_time() < until) gtk_main_iteration_do(FALSE);
}

}  // namespace

int main(int argc, char** argv) {
    showErrorBox = recordBox;
    // The settings come from, and are saved to, a file of the tests' own.
    const std::string config = std::string(testing::TempDir()) + "mirel-door.cfg";
    std::remove(config.c_str());
    moduleConfigFiles() = ConfigFiles{config, config};
    fillRowOffsetTable();  // the test's own decoding; the module fills its own table
    gtk_init(&argc, &argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
