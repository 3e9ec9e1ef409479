// The GTK door through its exported functions, as Double Commander's GTK2
// build calls them: the widget put in the host's container, the picture it
// draws (read back from the widget's window), what it refuses, and a soak of
// open and close that must leave no heap, file or timer behind. Runs under
// the sanitizers, on a display of its own (xvfb-run).
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "container_files.h"
#include "door_test_files.h"
#include "kinds_of_files.h"
#include "formats/detect_string.h"
#include "formats/row_offset_table.h"
#include "foundation/os_posix_testing.h"
#include "foundation/guarded_heap.h"
#include "lister_gtk/export_gtk.h"
#include "lister_gtk/message_box_gtk.h"
#include "lister_gtk/viewer_widget_gtk.h"
#include "rgb_picture.h"
#include "screen_builder.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"
#include "view/bmp.h"
#include "view/paint_geometry.h"
#include "view/png.h"

extern "C" {
// The sanitizer's count of bytes in use (the GCC build ships no header for it).
size_t __sanitizer_get_current_allocated_bytes();
GtkWidget* ListLoad(GtkWidget* parent, char* fileToLoad, int showFlags);
void ListCloseWindow(GtkWidget* listWindow);
int ListSendCommand(GtkWidget* listWindow, int command, int parameter);
void ListGetDetectString(char* buffer, int bufferSize);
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
    // Latin-1 names, no UTF-8: the extension still chooses the layout.
    for (const KindOfFile& k : everyNewKindOfFile())
        if (std::strcmp(k.name, "hires.shr") == 0 || std::strcmp(k.name, "lores.slr") == 0 ||
            std::strcmp(k.name, "cells.atr") == 0)
            kinds.push_back({k.name[0] == 'h' ? "caf\xe9.shr" : k.name[0] == 'l' ? "caf\xe9.SLR" : "caf\xe9.atr", k.file,
                             k.picture, k.extension});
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
    const std::vector<RefusedFile> cases = filesNoViewerShows("door-fifo.scr");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        const size_t bytes = __sanitizer_get_current_allocated_bytes();
        for (int i = 0; i < 20; ++i) EXPECT_EQ(load(host, c.path, 0), nullptr) << c.what;
        EXPECT_EQ(host.children(), 0u) << c.what;
        EXPECT_LT(__sanitizer_get_current_allocated_bytes(), bytes + 16 * 1024) << c.what << ": nothing kept";
    }
    EXPECT_EQ(ListSendCommand(host.fixed, 2, 0), 1) << "a widget not ours is left alone";
}

// The whole extended string where it fits, else the short one, else
// nothing: a cut string would mean something else to the host.
TEST_F(GtkDoor, TheDetectStringFillsOnlyABufferThatHoldsItWhole) {
    const int extended = int(sizeof ExtendedDetectString), shorter = int(sizeof DetectString);
    const struct {
        int size;
        const char* written;
    } cases[] = {{4096, ExtendedDetectString}, {extended, ExtendedDetectString}, {extended - 1, DetectString},
                 {shorter, DetectString},     {shorter - 1, nullptr},            {0, nullptr},
                 {-1, nullptr}};
    for (const auto& c : cases) {
        std::vector<char> buffer(4096, '#');
        ListGetDetectString(buffer.data(), c.size);
        if (c.written) {
            EXPECT_STREQ(buffer.data(), c.written) << c.size;
            EXPECT_EQ(buffer[std::strlen(c.written) + 1], '#') << "wrote past the terminator";
        } else {
            EXPECT_EQ(buffer[0], '#') << c.size;
        }
    }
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
    // Asked by the host before the first draw: nothing to copy yet.
    std::string early = writeFile("copy.scr", screen);
    GtkWidget* widget = ListLoad(host.fixed, early.data(), 0);
    ASSERT_NE(widget, nullptr);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "earlier", -1);
    EXPECT_EQ(ListSendCommand(widget, 1, 0), 1) << "before the first draw";
    EXPECT_FALSE(gtk_clipboard_wait_is_image_available(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
    ListCloseWindow(widget);
    settle();
    widget = load(host, writeFile("copy.scr", screen), 0);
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

// The menu shown now, if one is.
GtkWidget* openMenu() {
    GtkWidget* menu = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(child)) menu = child;
    }
    g_list_free(windows);
    return menu;
}

std::vector<MenuItem> rightClick(GtkWidget* widget, const char* choose = nullptr) {
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->button.button = 3;
    gtk_widget_event(widget, event);
    gdk_event_free(event);
    settle();
    std::vector<MenuItem> items;
    GtkWidget* menu = openMenu();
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
    EXPECT_EQ(rightClick(widget, "_Fit to window"), inverted) << "fitted now";
    inverted[1].ticked = 0;
    EXPECT_EQ(rightClick(widget), inverted) << "and back to the zoom";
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

// A wheel turn at (x, y) of the widget, as the window system delivers it.
bool scroll(GtkWidget* widget, GdkScrollDirection direction, guint modifiers, double x, double y) {
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->scroll.direction = direction;
    event->scroll.state = modifiers;
    event->scroll.x = x;
    event->scroll.y = y;
    const bool handled = gtk_widget_event(widget, event);
    gdk_event_free(event);
    settle();
    return handled;
}

// The left button pressed, double-clicked or released, or the pointer moved, at (x, y).
bool mouse(GtkWidget* widget, GdkEventType type, double x, double y) {
    GdkEvent* event = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
        event->motion.x = x;
        event->motion.y = y;
        event->motion.state = GDK_BUTTON1_MASK;
    } else {
        event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
        event->button.button = 1;
        event->button.x = x;
        event->button.y = y;
    }
    const bool handled = gtk_widget_event(widget, event);
    gdk_event_free(event);
    settle();
    return handled;
}

// How many of the widget's pixels are not the picture's stretched to
// shownWidth x shownHeight with its top left corner at (left, top); a pixel
// on an edge between two of the picture's may be either (stretches round
// differently there). Only the pixels inside the picture count.
int wrongPixels(GtkWidget* widget, int areaWidth, int areaHeight, const std::vector<uint32_t>& want, uint32_t width,
                uint32_t height, int left, int top, int shownWidth, int shownHeight, int& counted) {
    GdkPixbuf* shown =
        gdk_pixbuf_get_from_drawable(nullptr, gtk_widget_get_window(widget), nullptr, 0, 0, 0, 0, areaWidth, areaHeight);
    counted = 0;
    if (!shown) return -1;
    const std::vector<uint32_t> got = rgbOf(shown);
    g_object_unref(shown);
    const double dx = 0.5 * width / shownWidth, dy = 0.5 * height / shownHeight;
    const auto at = [&](double sx, double sy) {
        const size_t x = sx < 0 ? 0 : sx >= width ? width - 1 : size_t(sx), y = sy < 0 ? 0 : sy >= height ? height - 1 : size_t(sy);
        return want[y * width + x];
    };
    int wrong = 0;
    for (int y = 0; y < areaHeight; ++y)
        for (int x = 0; x < areaWidth; ++x) {
            const double sx = (x + 0.5 - left) * width / shownWidth, sy = (y + 0.5 - top) * height / shownHeight;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
            ++counted;
            const uint32_t colour = got[size_t(y) * areaWidth + x];
            bool near = false;
            for (double ex : {-dx, 0.0, dx})
                for (double ey : {-dy, 0.0, dy}) near = near || colour == at(sx + ex, sy + ey);
            wrong += !near;
        }
    return wrong;
}

// The picture saved is asked for here, and never shown.
int savesAsked = 0;
bool countSave(GtkWidget*, const ViewerState&, char*, size_t, ExportType&) {
    ++savesAsked;
    return false;
}

// Every key, wheel turn and button the viewer answers as mapped today, each
// on a view of its own at zoom 3 in 320 x 240: the picture is 768 x 576 and
// can move 224 each way sideways and 168 up and down. What it leaves is the
// host's: unanswered and nothing changed.
TEST_F(GtkDoor, KeysWheelAndMouseAsTheHostDeliversThem) {
    using Send = std::function<bool(GtkWidget*)>;
    const auto key = [](guint keyval, guint modifiers = 0) -> Send {
        return [=](GtkWidget* w) { return press(w, keyval, modifiers); };
    };
    const auto wheel = [](GdkScrollDirection direction, guint modifiers = 0, double x = 160, double y = 120) -> Send {
        return [=](GtkWidget* w) { return scroll(w, direction, modifiers, x, y); };
    };
    const Send drag = [](GtkWidget* w) {
        return mouse(w, GDK_BUTTON_PRESS, 100, 100) && mouse(w, GDK_MOTION_NOTIFY, 130, 110) &&
               mouse(w, GDK_BUTTON_RELEASE, 130, 110) && !mouse(w, GDK_MOTION_NOTIFY, 200, 200);
    };
    const Send doubleClick = [](GtkWidget* w) {
        return mouse(w, GDK_BUTTON_PRESS, 100, 100) && mouse(w, GDK_BUTTON_RELEASE, 100, 100) &&
               mouse(w, GDK_BUTTON_PRESS, 100, 100) && mouse(w, GDK_2BUTTON_PRESS, 100, 100) &&
               mouse(w, GDK_BUTTON_RELEASE, 100, 100);
    };
    // `first` done, then `second`, answered as `second` is.
    const auto then = [](Send first, Send second) -> Send {
        return [=](GtkWidget* w) {
            EXPECT_TRUE(first(w));
            return second(w);
        };
    };
    constexpr guint Ctrl = GDK_CONTROL_MASK, Shift = GDK_SHIFT_MASK, Alt = GDK_MOD1_MASK;
    enum Also { none = 0, inverted = 1, zoomFiltered = 2, fitted = 4, copied = 8, menu = 16, saveAsked = 32 };
    const struct {
        const char* what;
        Send send;
        bool handled;
        int32_t panX, panY, zoom;
        int also;
    } cases[] = {
        {"Left", key(GDK_Left), true, 32, 0, 12, none},
        {"Right", key(GDK_Right), true, -32, 0, 12, none},
        {"Up", key(GDK_Up), true, 0, 32, 12, none},
        {"Down", key(GDK_Down), true, 0, -32, 12, none},
        {"Home", key(GDK_Home), true, 224, 168, 12, none},
        {"End", key(GDK_End), true, -224, -168, 12, none},
        {"keypad Left", key(GDK_KP_Left), true, 32, 0, 12, none},
        {"keypad Right", key(GDK_KP_Right), true, -32, 0, 12, none},
        {"keypad Up", key(GDK_KP_Up), true, 0, 32, 12, none},
        {"keypad Down", key(GDK_KP_Down), true, 0, -32, 12, none},
        {"keypad Home", key(GDK_KP_Home), true, 224, 168, 12, none},
        {"keypad End", key(GDK_KP_End), true, -224, -168, 12, none},
        // Fitted, the picture fills the area: nothing to move, the host's key.
        {"Up with nothing to move", then(doubleClick, key(GDK_Up)), false, 0, 0, 12, fitted},
        {"Down with nothing to move", then(doubleClick, key(GDK_Down)), false, 0, 0, 12, fitted},
        {"+", key(GDK_plus), true, 0, 0, 13, none},
        {"-", key(GDK_minus), true, 0, 0, 11, none},
        {"keypad +", key(GDK_KP_Add), true, 0, 0, 13, none},
        {"keypad -", key(GDK_KP_Subtract), true, 0, 0, 11, none},
        {"i", key(GDK_i), true, 0, 0, 12, inverted},
        {"U", key(GDK_U), true, 0, 0, 12, zoomFiltered},
        {"b", key(GDK_b), true, 0, 0, 12, saveAsked},
        {"Alt+i", key(GDK_i, Alt), false, 0, 0, 12, none},
        {"Alt+b", key(GDK_b, Alt), false, 0, 0, 12, none},
        {"Alt+plus", key(GDK_plus, Alt), false, 0, 0, 12, none},
        {"Ctrl+i", key(GDK_i, Ctrl), false, 0, 0, 12, none},
        {"Ctrl+C", key(GDK_c, Ctrl), true, 0, 0, 12, copied},
        {"Ctrl+Shift+C", key(GDK_C, Ctrl | Shift), true, 0, 0, 12, copied},
        {"Ctrl+C with Caps Lock", key(GDK_C, Ctrl | GDK_LOCK_MASK), true, 0, 0, 12, copied},
        {"c alone", key(GDK_c), false, 0, 0, 12, none},
        {"Menu", key(GDK_Menu), true, 0, 0, 12, menu},
        {"wheel up", wheel(GDK_SCROLL_UP), true, 0, 64, 12, none},
        {"wheel down", wheel(GDK_SCROLL_DOWN), true, 0, -64, 12, none},
        {"tilt left", wheel(GDK_SCROLL_LEFT), true, 64, 0, 12, none},
        {"tilt right", wheel(GDK_SCROLL_RIGHT), true, -64, 0, 12, none},
        {"Shift+wheel up", wheel(GDK_SCROLL_UP, Shift), true, 64, 0, 12, none},
        {"Shift+wheel down", wheel(GDK_SCROLL_DOWN, Shift), true, -64, 0, 12, none},
        {"Shift+tilt left", wheel(GDK_SCROLL_LEFT, Shift), true, 64, 0, 12, none},
        {"Shift+tilt right", wheel(GDK_SCROLL_RIGHT, Shift), true, -64, 0, 12, none},
        {"Ctrl+wheel up", wheel(GDK_SCROLL_UP, Ctrl), true, 0, 0, 13, none},
        {"Ctrl+wheel down", wheel(GDK_SCROLL_DOWN, Ctrl), true, 0, 0, 11, none},
        {"Ctrl+tilt left", wheel(GDK_SCROLL_LEFT, Ctrl), true, 0, 0, 11, none},
        {"Ctrl+tilt right", wheel(GDK_SCROLL_RIGHT, Ctrl), true, 0, 0, 13, none},
        // The picture's point (88, 66) stays under the pointer at (40, 30):
        // at 3.25 the picture's corner is at (-246, -184.5), its centred
        // place (-256, -192); at 2.75 (-202, -151.5) and (-192, -144).
        {"Ctrl+wheel up off the centre", wheel(GDK_SCROLL_UP, Ctrl, 40, 30), true, 10, 7, 13, none},
        {"Ctrl+wheel down off the centre", wheel(GDK_SCROLL_DOWN, Ctrl, 40, 30), true, -10, -7, 11, none},
        {"a drag, the pointer moved on after the release", drag, true, 30, 10, 12, none},
        {"a double click", doubleClick, true, 0, 0, 12, fitted},
    };
    const Settings kept = snapshotSettings();
    const std::vector<uint8_t> screen = randomBytes(6912, 916);
    uint32_t width, height;
    const std::vector<uint32_t> want = shownAlone(screen, "scr", width, height);
    const std::string path = writeFile("input.scr", screen);
    const ExportPathAsker dialog = askExportPath;
    askExportPath = countSave;
    Host host;
    for (const auto& c : cases) {
        sharedSettings = kept;
        savesAsked = 0;
        GtkWidget* widget = load(host, path, 0, 320, 240);
        ASSERT_NE(widget, nullptr) << c.what;
        gtk_widget_grab_focus(widget);
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "earlier", -1);
        EXPECT_EQ(c.send(widget), c.handled) << c.what;
        const ViewerState& state = *widgetRecord(widget);
        EXPECT_NEAR(state.panX, c.panX, 1) << c.what;
        EXPECT_NEAR(state.panY, c.panY, 1) << c.what;
        EXPECT_EQ(state.settings.zoom, c.zoom) << c.what;
        EXPECT_EQ(state.invert, (c.also & inverted) != 0) << c.what;
        EXPECT_EQ(state.settings.filterZoom, (c.also & zoomFiltered) != 0) << c.what;
        EXPECT_EQ(paintGeometry(320, 240, state).fitted, (c.also & fitted) != 0) << c.what;
        EXPECT_EQ(savesAsked, (c.also & saveAsked) ? 1 : 0) << c.what;
        EXPECT_EQ(gtk_clipboard_wait_is_image_available(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)) != 0,
                  (c.also & copied) != 0)
            << c.what;
        GtkWidget* shownMenu = openMenu();
        EXPECT_EQ(shownMenu != nullptr, (c.also & menu) != 0) << c.what;
        if (shownMenu) gtk_menu_shell_deactivate(GTK_MENU_SHELL(shownMenu));
        settle();
        if (!(c.also & (inverted | zoomFiltered))) {
            // Drawn where the record says: the widget redrew after the change.
            const bool fit = (c.also & fitted) != 0;
            const double scale = fit ? 1.25 : state.settings.zoom / 4.0;
            const int shownWidth = int(256 * scale), shownHeight = int(192 * scale);
            int counted;
            const int wrong = wrongPixels(widget, 320, 240, want, width, height,
                                          (320 - shownWidth) / 2 + (fit ? 0 : state.panX),
                                          (240 - shownHeight) / 2 + (fit ? 0 : state.panY), shownWidth, shownHeight,
                                          counted);
            EXPECT_EQ(counted, 320 * 240) << c.what;
            EXPECT_LT(wrong, counted / 100) << c.what;
        }
        ListCloseWindow(widget);
        settle();
    }
    askExportPath = dialog;
    sharedSettings = kept;
}

// How the picture is drawn for the host's fit flags (at ListLoad, or later
// by lc_newparams) and the zoom filter: where, how large, and whether
// stretched smoothly (colours no palette has) or pixel for pixel.
TEST_F(GtkDoor, TheHostsFitFlagsAndTheZoomFilter) {
    const std::vector<uint8_t> screen = randomBytes(6912, 917);
    Bytes bsp;
    for (KindOfFile& k : everyNewKindOfFile())
        if (std::string(k.name) == "picture.bsp") bsp = k.file;
    ASSERT_FALSE(bsp.empty());
    const std::string standard = writeFile("flags.scr", screen), border = writeFile("flags.bsp", bsp);
    constexpr int Fit = 2, LargerOnly = 0x20, NoCommand = -1;
    const struct {
        const char* what;
        const std::string& path;
        int areaWidth, areaHeight, loadFlags, zoomKeys, newParams;
        bool zoomFilter;
        int left, top, shownWidth, shownHeight;
    } cases[] = {
        {"no flags: the zoom", standard, 320, 240, 0, 0, NoCommand, false, -224, -168, 768, 576},
        {"fit at ListLoad", standard, 320, 240, Fit, 0, NoCommand, false, 0, 0, 320, 240},
        {"fit asked later", standard, 320, 240, 0, 0, Fit, false, 0, 0, 320, 240},
        // A zoom key unfits this view alone; a fit option the host changes
        // afterwards applies to it again.
        {"fit asked again after a zoom key", standard, 320, 240, Fit, 1, Fit, false, 0, 0, 320, 240},
        {"fit taken back later", standard, 320, 240, Fit, 0, 0, false, -224, -168, 768, 576},
        {"larger only, the zoom too large", standard, 320, 240, 0, 0, LargerOnly, false, 0, 0, 320, 240},
        {"larger only, the zoom fits", standard, 800, 600, 0, 0, LargerOnly, false, 16, 12, 768, 576},
        {"fit enlarges", standard, 800, 600, 0, 0, Fit, false, 0, 0, 800, 600},
        {"both flags: larger only", standard, 800, 600, 0, 0, Fit | LargerOnly, false, 16, 12, 768, 576},
        {"the zoom filter", standard, 320, 240, 0, 0, NoCommand, true, -224, -168, 768, 576},
        // 384 x 304 fitted in 400 x 780: by its width, 316 rows, 232 above.
        {"a border screen in a narrow, tall window", border, 400, 780, Fit, 0, NoCommand, false, 0, 232, 400, 316},
    };
    const Settings kept = snapshotSettings();
    Host host(1000, 800);
    for (const auto& c : cases) {
        sharedSettings = kept;
        uint32_t width, height;
        const std::vector<uint32_t> want =
            &c.path == &border ? shownAlone(bsp, "", width, height) : shownAlone(screen, "scr", width, height);
        GtkWidget* widget = load(host, c.path, c.loadFlags, c.areaWidth, c.areaHeight);
        ASSERT_NE(widget, nullptr) << c.what;
        for (int i = 0; i < c.zoomKeys; ++i) EXPECT_TRUE(press(widget, GDK_plus)) << c.what;
        if (c.newParams != NoCommand) {
            EXPECT_EQ(ListSendCommand(widget, 2, c.newParams), 0) << c.what;
        }
        if (c.zoomFilter) {
            EXPECT_TRUE(press(widget, GDK_U)) << c.what;
        }
        settle();
        int counted;
        const int wrong = wrongPixels(widget, c.areaWidth, c.areaHeight, want, width, height, c.left, c.top,
                                      c.shownWidth, c.shownHeight, counted);
        const int inside = (std::min(c.areaWidth, c.left + c.shownWidth) - std::max(0, c.left)) *
                           (std::min(c.areaHeight, c.top + c.shownHeight) - std::max(0, c.top));
        EXPECT_EQ(counted, inside) << c.what;
        if (c.zoomFilter)
            EXPECT_GT(wrong, counted / 20) << c.what << ": smoothed";
        else
            EXPECT_LT(wrong, counted / 100) << c.what;
        ListCloseWindow(widget);
        settle();
    }
    sharedSettings = kept;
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
        // Others' tests use the mount too: a name of this process's own.
        {"a full disk", {"/tmp/mirel-full/door-" + std::to_string(getpid()) + ".bmp", ExportType::bmp, true, nullptr}, false,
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
            EXPECT_NE(access(c.answer.path.c_str(), F_OK), 0) << c.what << ": no file, not even half of one";
            std::remove(c.answer.path.c_str());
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

// Saving over what is at the chosen name: a write that fails (a full disk)
// leaves the old file as it was, and a link there is replaced by the
// picture, its target untouched.
TEST_F(GtkDoor, SavingOverAFileNeverLosesIt) {
    const std::vector<uint8_t> screen = randomBytes(6912, 906);
    const NamesToSaveOver names;
    const std::vector<NamesToSaveOver::Case> cases = names.cases();
    ASSERT_FALSE(cases.empty()) << "run tools/setup.sh to make the full disk";
    Host host;
    const ExportPathAsker dialog = askExportPath;
    askExportPath = answerSave;
    for (const auto& c : cases) {
        GtkWidget* widget = load(host, writeFile("save.scr", screen), 0);
        ASSERT_NE(widget, nullptr);
        answer = {c.path, ExportType::bmp, true, nullptr};
        boxes.clear();
        EXPECT_TRUE(press(widget, GDK_b)) << c.path;
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.path;
        boxes.clear();
        ListCloseWindow(widget);
        settle();
    }
    askExportPath = dialog;
    names.expectKept(encoded(screen, ExportType::bmp));
}

// The real save dialog, answered from inside its own main loop: the name
// typed and the filter chosen; the type follows the name's extension, else
// the filter, and an existing file is asked about before it is replaced.
struct SaveDrive {
    std::string folder, name;
    int filter;  // 0 BMP, 1 PNG
    bool found, asksBeforeReplacing;
};

gboolean driveSave(gpointer data) {
    auto& d = *static_cast<SaveDrive*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        const gchar* title = gtk_window_get_title(GTK_WINDOW(w->data));
        if (!title || std::string(title) != "Save picture" || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(w->data);
        if (!d.found) {
            d.asksBeforeReplacing = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
            GSList* filters = gtk_file_chooser_list_filters(chooser);
            gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, guint(d.filter))));
            g_slist_free(filters);
            gtk_file_chooser_set_current_folder(chooser, d.folder.c_str());
            gtk_file_chooser_set_current_name(chooser, d.name.c_str());
        }
        d.found = true;
        // Again each time while the dialog is up: one asked while the chooser
        // still loads the folder may be swallowed.
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_ACCEPT);
    }
    g_list_free(windows);
    return TRUE;  // removed by the test when the dialog is done
}

TEST_F(GtkDoor, TheSaveDialogTakesTheTypeFromTheNameOrTheFilter) {
    const std::vector<uint8_t> screen = randomBytes(6912, 918);
    const std::string folder = testing::TempDir();
    // A path of 4096 bytes does not fit the viewer's buffer with its end: refused.
    const std::string tooLong(4096 - (folder.back() == '/' ? folder : folder + "/").size() - 4, 'x');
    const struct {
        std::string name;
        int filter;
        ExportType type;
        bool written;
    } cases[] = {
        {"by-filter", 1, ExportType::png, true},
        {"by-filter-bmp", 0, ExportType::bmp, true},
        {"named.bmp", 1, ExportType::bmp, true},
        {"named.PNG", 0, ExportType::png, true},
        {tooLong + ".bmp", 0, ExportType::bmp, false},
    };
    Host host;
    for (const auto& c : cases) {
        std::remove((folder + c.name).c_str());
        GtkWidget* widget = load(host, writeFile("dialog.scr", screen), 0);
        ASSERT_NE(widget, nullptr);
        SaveDrive drive{folder, c.name, c.filter, false, false};
        const guint source = g_timeout_add(20, driveSave, &drive);
        EXPECT_TRUE(press(widget, GDK_b)) << c.name;
        g_source_remove(source);
        EXPECT_TRUE(drive.found) << c.name;
        EXPECT_TRUE(drive.asksBeforeReplacing) << c.name;
        EXPECT_EQ(readFile(folder + c.name), c.written ? encoded(screen, c.type) : std::vector<uint8_t>{}) << c.name;
        ListCloseWindow(widget);
        settle();
        std::remove((folder + c.name).c_str());
    }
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
    // Fitted by the host's flag, then unfitted by a zoom key: the fit option
    // the user switches on applies to this view again.
    GtkWidget* widget = load(host, writeFile("options.scr", randomBytes(6912, 909)), 2);
    ASSERT_NE(widget, nullptr);
    const Settings before = widgetRecord(widget)->settings;
    EXPECT_TRUE(press(widget, GDK_plus));
    ASSERT_FALSE(paintGeometry(640, 480, *widgetRecord(widget)).fitted);
    Settings seen{};
    bool fittedInPreview = false;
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
                           fittedInPreview = paintGeometry(640, 480, *widgetRecord(widget)).fitted;
                       },
                       GTK_RESPONSE_CANCEL, false};
    runOptions(widget, change);
    ASSERT_TRUE(change.found);
    EXPECT_EQ(seen.fitToWindow, 2) << "previewed";
    EXPECT_TRUE(fittedInPreview) << "the fit option switched on fits the zoomed view";
    EXPECT_EQ(seen.bwattr, 56);
    EXPECT_EQ(seen.flashrate, 100u);
    EXPECT_EQ(seen.border, -16 + 2);
    EXPECT_TRUE(seen.crispZoom);
    EXPECT_EQ(seen.paletteColours[10], 0xAAAAAAu) << "the palette section chosen";
    EXPECT_EQ(widgetRecord(widget)->settings.bwattr, before.bwattr) << "cancelled: as it was";
    EXPECT_EQ(widgetRecord(widget)->settings.paletteColours[10], before.paletteColours[10]);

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

// A user's click on a button of the dialog.
void click(GtkWidget* dialog, const char* name) { gtk_button_clicked(GTK_BUTTON(named(dialog, name))); }

// A key pressed with `name` focused, as the window system delivers it: to the
// dialog's window, which hands it to the focus, with the key's code (GTK's
// key bindings look keys up by code).
void keyIn(GtkWidget* dialog, const char* name, guint keyval) {
    gtk_widget_grab_focus(named(dialog, name));
    GdkKeymapKey* keys = nullptr;
    gint found = 0;
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &found) && found > 0);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialog)));
    event->key.keyval = keyval;
    event->key.hardware_keycode = guint16(keys[0].keycode);
    event->key.group = guint8(keys[0].group);
    g_free(keys);
    gtk_widget_event(dialog, event);
    gdk_event_free(event);
    settle();
}

// The border colour button opens the colour picker; the user picks 0xRRGGBB
// (its low bytes set too, as the picker's 16-bit channels have them) and OK;
// with AsItStarts, OK on the colour the picker opened with.
constexpr uint32_t AsItStarts = 0xFFFFFFFF;
void pickBorderColour(GtkWidget* dialog, uint32_t rgb) {
    click(dialog, "border-colour");
    settle();
    GtkWidget* picker = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_COLOR_SELECTION_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            picker = GTK_WIDGET(w->data);
    g_list_free(windows);
    ASSERT_NE(picker, nullptr) << "the colour button opened no picker";
    GdkColor colour{0, guint16((rgb >> 16 & 0xFF) << 8 | 0x7F), guint16((rgb >> 8 & 0xFF) << 8 | 0x80),
                    guint16((rgb & 0xFF) << 8 | 0xFF)};
    GtkWidget* selection = gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(picker));
    if (rgb != AsItStarts) gtk_color_selection_set_current_color(GTK_COLOR_SELECTION(selection), &colour);
    GtkWidget* ok = nullptr;
    g_object_get(picker, "ok-button", &ok, nullptr);
    gtk_button_clicked(GTK_BUTTON(ok));
    g_object_unref(ok);
    settle();
}

// The border colour picked, the palette list stepped with the keys, and a
// palette section that cannot be read: what the viewer previews and what the
// user sees. Each dialog opens over the middle of the viewer, wherever the
// viewer sits in the host's window.
TEST_F(GtkDoor, TheOptionsDialogsControlsAsTheUserWorksThem) {
    const std::string config = moduleConfigFiles().write;
    const Settings kept = snapshotSettings();
    const std::string palettes =
        "[palette_one]\n0=000000\n1=111111\n2=222222\n3=333333\n4=444444\n5=555555\n6=666666\n7=777777\n"
        "8=888888\n9=999999\nA=AAAAAA\nB=BBBBBB\nC=CCCCCC\nD=DDDDDD\nE=EEEEEE\nF=FFFFFF\n"
        "[palette_two]\n0=000000\n1=010101\n2=020202\n3=030303\n4=040404\n5=050505\n6=060606\n7=070707\n"
        "8=080808\n9=090909\nA=0A0A0A\nB=0B0B0B\nC=0C0C0C\nD=0D0D0D\nE=0E0E0E\nF=0F0F0F\n";
    Settings builtIn = kept;  // whatever the tests before left
    std::memcpy(builtIn.paletteColours, builtInPalette, sizeof builtIn.paletteColours);
    std::memset(builtIn.paletteName, 0, sizeof builtIn.paletteName);
    const std::string broken = "[palette_broken]\n0=000000\n1=111111\nA=AAAAAA\n";
    const struct {
        const char* what;
        std::string file;
        std::function<void(GtkWidget* dialog)> user;
        int32_t border;  // what the viewer previews; BorderAutomatic - 1: as it was
        uint32_t colour10;
        const char* paletteName;
        bool errorShown;
        int atX, atY;  // the viewer in the host's window
    } cases[] = {
        {"a colour picked for the border", "",
         [](GtkWidget* d) {
             click(d, "border-specified");
             pickBorderColour(d, 0x12A4F0);
         },
         0x12A4F0, builtInPalette[10], "", false, 0, 0},
        {"the saved border colour, untouched", "[mirel]\nborder=" + std::to_string(0x1256A4) + "\n",
         [](GtkWidget*) {}, 0x1256A4, builtInPalette[10], "", false, 0, 0},
        {"the saved border colour is the one the picker starts from", "[mirel]\nborder=" + std::to_string(0x1256A4) + "\n",
         [](GtkWidget* d) { pickBorderColour(d, AsItStarts); }, 0x1256A4, builtInPalette[10], "", false, 0, 0},
        {"the first palette below the built-in one", palettes, [](GtkWidget* d) { keyIn(d, "palette", GDK_Down); },
         BorderAutomatic - 1, 0xAAAAAA, "palette_one", false, 120, 60},
        {"the second palette", palettes,
         [](GtkWidget* d) {
             keyIn(d, "palette", GDK_Down);
             keyIn(d, "palette", GDK_Down);
         },
         BorderAutomatic - 1, 0x0A0A0A, "palette_two", false, 40, 100},
        {"the saved palette is the one chosen at first", "[mirel]\npalette=palette_two\n" + palettes,
         [](GtkWidget* d) { keyIn(d, "palette", GDK_Up); }, BorderAutomatic - 1, 0xAAAAAA, "palette_one", false, 0, 0},
        {"a broken palette shows black and says so", palettes + broken,
         [](GtkWidget* d) {
             for (int i = 0; i < 3; ++i) keyIn(d, "palette", GDK_Down);
         },
         BorderAutomatic - 1, 0, "", true, 150, 0},
        {"and the built-in one again takes the error away", broken,
         [](GtkWidget* d) {
             keyIn(d, "palette", GDK_Down);
             keyIn(d, "palette", GDK_Up);
         },
         BorderAutomatic - 1, builtInPalette[10], "", false, 0, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(config) << c.file;
        sharedSettings = loadSettingsFrom(moduleConfigFiles(), builtIn);
        Host host;
        gtk_window_move(GTK_WINDOW(host.window), 300, 250);  // room for the dialog all round
        GtkWidget* widget = load(host, writeFile("controls.scr", randomBytes(6912, 910)), 0);
        ASSERT_NE(widget, nullptr);
        gtk_fixed_move(GTK_FIXED(host.fixed), widget, c.atX, c.atY);
        settle();
        Settings seen{};
        bool errorShown = false;
        std::string errorText;
        gint middleX = 0, middleY = 0;
        DialogDrive drive{[&](GtkWidget* dialog) {
                              settle();
                              gint x, y;
                              gdk_window_get_origin(gtk_widget_get_window(dialog), &x, &y);
                              GtkAllocation size;
                              gtk_widget_get_allocation(dialog, &size);
                              middleX = x + size.width / 2;
                              middleY = y + size.height / 2;
                              c.user(dialog);
                              seen = widgetRecord(widget)->settings;
                              GtkWidget* error = named(dialog, "palette-error");
                              errorShown = gtk_widget_get_mapped(error);
                              errorText = gtk_label_get_text(GTK_LABEL(error));
                          },
                          GTK_RESPONSE_CANCEL, false};
        runOptions(widget, drive);
        ASSERT_TRUE(drive.found);
        gint hostX, hostY;
        gdk_window_get_origin(gtk_widget_get_window(host.window), &hostX, &hostY);
        EXPECT_NEAR(middleX, hostX + c.atX + 320, 1) << "centred on the viewer";
        EXPECT_NEAR(middleY, hostY + c.atY + 240, 1);
        EXPECT_EQ(seen.border, c.border == BorderAutomatic - 1 ? kept.border : c.border);
        EXPECT_EQ(seen.paletteColours[10], c.colour10);
        if (c.errorShown) {
            for (uint32_t colour : seen.paletteColours) EXPECT_EQ(colour, 0u) << "every colour black";
        }
        EXPECT_EQ(std::u16string(seen.paletteName), std::u16string(c.paletteName, c.paletteName + std::strlen(c.paletteName)));
        EXPECT_EQ(errorShown, c.errorShown);
        EXPECT_EQ(errorText, "This palette cannot be read.");
        ListCloseWindow(widget);
        settle();
    }
    sharedSettings = kept;
    std::remove(config.c_str());
}

// Near a screen edge the dialog moves inside the part of the monitor that
// the window manager's panels leave free, as far as it must and no further.
TEST_F(GtkDoor, TheOptionsDialogStaysInsideTheWorkArea) {
    struct Case {
        const char* what;
        gint hostX, hostY;
        std::vector<long> workAreas;  // _NET_WORKAREA, none when empty
        long desktop;                 // _NET_CURRENT_DESKTOP, none when negative
        gint left, top, right, bottom;  // where the dialog must lie
    };
    const std::vector<Case> cases = {
        {"past the right and bottom edges", 900, 700, {}, -1, 0, 0, 1280, 1024},
        {"past the left and top edges", -500, -400, {}, -1, 0, 0, 1280, 1024},
        {"under a top panel", -500, -400, {0, 100, 1280, 900}, -1, 0, 100, 1280, 1000},
        {"beside a right-hand panel", 900, 200, {0, 0, 1180, 1024}, -1, 0, 0, 1180, 1024},
        {"the current desktop's work area", -500, -400, {0, 0, 1280, 1024, 0, 200, 1280, 800}, 1, 0, 200, 1280, 1000},
    };
    GdkWindow* root = gdk_get_default_root_window();
    const GdkAtom workArea = gdk_atom_intern_static_string("_NET_WORKAREA");
    const GdkAtom current = gdk_atom_intern_static_string("_NET_CURRENT_DESKTOP");
    const GdkAtom cardinal = gdk_atom_intern_static_string("CARDINAL");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.workAreas.empty())
            gdk_property_change(root, workArea, cardinal, 32, GDK_PROP_MODE_REPLACE,
                                reinterpret_cast<const guchar*>(c.workAreas.data()), gint(c.workAreas.size()));
        if (c.desktop >= 0)
            gdk_property_change(root, current, cardinal, 32, GDK_PROP_MODE_REPLACE,
                                reinterpret_cast<const guchar*>(&c.desktop), 1);
        gdk_flush();
        Host host;
        gtk_window_move(GTK_WINDOW(host.window), c.hostX, c.hostY);
        GtkWidget* widget = load(host, writeFile("edge.scr", randomBytes(6912, 911)), 0);
        ASSERT_NE(widget, nullptr);
        settle();
        gint x = 0, y = 0;
        GtkAllocation size{};
        DialogDrive drive{[&](GtkWidget* dialog) {
                              settle();
                              gdk_window_get_origin(gtk_widget_get_window(dialog), &x, &y);
                              gtk_widget_get_allocation(dialog, &size);
                          },
                          GTK_RESPONSE_CANCEL, false};
        runOptions(widget, drive);
        ASSERT_TRUE(drive.found);
        EXPECT_GE(x, c.left);
        EXPECT_GE(y, c.top);
        EXPECT_LE(x + size.width, c.right);
        EXPECT_LE(y + size.height, c.bottom);
        // A window manager may have kept the host's window on the screen:
        // the centre is the viewer's, wherever it ended up.
        gint hostX = 0, hostY = 0;
        gdk_window_get_origin(gtk_widget_get_window(host.window), &hostX, &hostY);
        GtkAllocation viewer;
        gtk_widget_get_allocation(widget, &viewer);
        const gint centredX = hostX + viewer.x + (viewer.width - size.width) / 2;
        const gint centredY = hostY + viewer.y + (viewer.height - size.height) / 2;
        EXPECT_NEAR(x, std::clamp(centredX, c.left, c.right - size.width), 1) << "no further than it must";
        EXPECT_NEAR(y, std::clamp(centredY, c.top, c.bottom - size.height), 1);
        ListCloseWindow(widget);
        settle();
        gdk_property_delete(root, workArea);
        gdk_property_delete(root, current);
        gdk_flush();
    }
}

// A colour the user chose for the border earlier is saved as it was when
// the dialog is saved untouched.
TEST_F(GtkDoor, AnUntouchedBorderColourIsSavedAsItWas) {
    const std::string config = moduleConfigFiles().write;
    const Settings kept = snapshotSettings();
    const std::string line = "border=" + std::to_string(0x1256A4) + "\n";
    std::ofstream(config) << "[mirel]\n" << line;
    sharedSettings = loadSettingsFrom(moduleConfigFiles(), kept);
    Host host;
    GtkWidget* widget = load(host, writeFile("border.scr", randomBytes(6912, 922)), 0);
    ASSERT_NE(widget, nullptr);
    DialogDrive untouched{[](GtkWidget*) {}, GTK_RESPONSE_ACCEPT, false};
    runOptions(widget, untouched);
    ASSERT_TRUE(untouched.found);
    const std::vector<uint8_t> saved = readFile(config);
    const std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find(line), std::string::npos) << text;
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
    // Per process: gtk_door and gtk_dialogs_desktop run this program side by side.
    const std::string config = std::string(testing::TempDir()) + "mirel-door-" + std::to_string(getpid()) + ".cfg";
    std::remove(config.c_str());
    moduleConfigFiles() = ConfigFiles{config, config};
    fillRowOffsetTable();  // the test's own decoding; the module fills its own table
    gtk_init(&argc, &argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
