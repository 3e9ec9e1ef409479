// The GTK door through its exported functions, as Double Commander's GTK2
// build calls them: the widget put in the host's container, the picture it
// draws (read back from the widget's window), what it refuses, and a soak of
// open and close that must leave no heap, file or timer behind. Runs under
// the sanitizers, on a display of its own (xvfb-run).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/row_offset_table.h"
#include "rgb_picture.h"
#include "screen_builder.h"

extern "C" {
// The sanitizer's count of bytes in use (the GCC build ships no header for it).
size_t __sanitizer_get_current_allocated_bytes();
GtkWidget* ListLoad(GtkWidget* parent, char* fileToLoad, int showFlags);
void ListCloseWindow(GtkWidget* listWindow);
int ListSendCommand(GtkWidget* listWindow, int command, int parameter);
}

namespace {

// A host's viewer: a top-level window around the container it hands plug-ins.
struct Host {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    Host() {
        gtk_container_add(GTK_CONTAINER(window), fixed);
        gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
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

GtkWidget* load(Host& host, const std::string& path, int flags) {
    std::string copy = path;
    GtkWidget* widget = ListLoad(host.fixed, copy.data(), flags);
    if (widget) gtk_widget_set_size_request(widget, 640, 480);  // as the host sizes it
    settle();
    return widget;
}

size_t openFiles() {
    size_t n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}

// At the viewer's zoom of 3 (its default, no fit asked), centred in 640 x 480.
TEST(GtkDoor, DrawsTheScreenAtItsZoom) {
    const std::vector<uint8_t> screen = randomBytes(6912, 901);
    Host host;
    GtkWidget* widget = load(host, writeFile("door.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(host.children(), 1u);
    GdkPixbuf* shown = gdk_pixbuf_get_from_drawable(nullptr, gtk_widget_get_window(widget), nullptr, 0, 0, 0, 0, 640, 480);
    ASSERT_NE(shown, nullptr);
    uint32_t width, height;
    const std::vector<uint32_t> want = shownAlone(screen, "scr", width, height);
    const guchar* pixels = gdk_pixbuf_get_pixels(shown);
    const int stride = gdk_pixbuf_get_rowstride(shown), channels = gdk_pixbuf_get_n_channels(shown);
    int wrong = 0;
    // 768 x 576 does not fit 640 x 480: the middle of the picture shows.
    const int left = (768 - 640) / 2, top = (576 - 480) / 2;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            const uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            wrong += got != want[size_t((y + top) / 3) * width + (x + left) / 3];
        }
    EXPECT_EQ(wrong, 0);
    g_object_unref(shown);
    ListCloseWindow(widget);
    settle();
    EXPECT_EQ(host.children(), 0u);
}

TEST(GtkDoor, RefusesWhatItCannotShow) {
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

// Flashing pictures run a timer; each cycle opens, draws and closes one.
TEST(GtkDoor, SoakOfViewersLeavesNothingBehind) {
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
    for (int i = 0; i < 1000; ++i) cycle();
    EXPECT_EQ(openFiles(), files);
    // A leak of the smallest block the door makes (its 32-byte record) a cycle would add 32 000.
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), bytes + 16 * 1024) << "no growth with the cycles";
    EXPECT_EQ(host.children(), 0u);
    // A timer left behind would fire into a freed record now.
    const gint64 until = g_get_monotonic_time() + 800 * 1000;
    while (g_get_monotonic_time() < until) gtk_main_iteration_do(FALSE);
}

}  // namespace

int main(int argc, char** argv) {
    fillRowOffsetTable();  // the test's own decoding; the module fills its own table
    gtk_init(&argc, &argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
