// The Qt door through its exported functions, as Double Commander's Qt5
// build calls them: the viewer made a child of the form's container and
// then moved and resized by the host, the picture it paints (grabbed from
// the widget), the keys, wheel and buttons Qt delivers, its menu, clipboard
// and save, what it refuses, and a soak of open and close that must leave no
// widget, heap, file or timer behind. Runs under the sanitizers on Qt's
// offscreen platform; this program is the host and owns the QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "container_files.h"
#include "door_test_files.h"
#include "formats/detect_string.h"
#include "foundation/guarded_heap.h"
#include "foundation/os_posix_testing.h"
#include "kinds_of_files.h"
#include "lister_qt/export_qt.h"
#include "lister_qt/message_box_qt.h"
#include "lister_qt/viewer_widget_qt.h"
#include "rgb_picture.h"
#include "screen_builder.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"
#include "view/bmp.h"
#include "view/lister_module_posix.h"
#include "view/paint_geometry.h"
#include "view/png.h"
#include "view/viewer_actions.h"

extern "C" {
// The sanitizer's count of bytes in use (the GCC build ships no header for it).
size_t __sanitizer_get_current_allocated_bytes();
void* ListLoad(void* parentWin, char* fileToLoad, int showFlags);
void ListCloseWindow(void* listWin);
int ListSendCommand(void* listWin, int command, int parameter);
void ListGetDetectString(char* buffer, int bufferSize);
}

namespace {

// Every error box the door shows, in place of the user; a test that expects
// none fails when one was shown.
std::vector<std::string> boxes;
void recordBox(QWidget*, const char* text) { boxes.push_back(text); }

class QtDoor : public testing::Test {
protected:
    void SetUp() override { boxes.clear(); }
    void TearDown() override {
        for (const std::string& text : boxes) ADD_FAILURE() << "an error box no test expected: " << text;
    }
};

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The host's viewer form as LCL builds it: a window, its form area (a
// scroll area, where the form's keys are read) and the area's viewport, the
// container the host hands plug-ins, which gives its focus to the area. LCL
// reads only keys marked as the window system's; those are the host's.
struct FormArea : QWidget {
    using QWidget::QWidget;
    std::vector<int> keys;         // the window system's
    int keysPassedOn = 0;          // dropped by LCL
    std::function<void(int)> onKey;  // the host's own handling
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->spontaneous()) {
            ++keysPassedOn;
            return;
        }
        keys.push_back(event->key());
        event->accept();
        if (onKey) onKey(event->key());
    }
};

struct Host {
    QWidget window;
    FormArea* area = new FormArea(&window);
    QWidget* container = new QWidget(area);
    explicit Host(int width = 1000, int height = 800) {
        window.resize(width, height);
        area->setGeometry(0, 0, width, height);
        area->setFocusPolicy(Qt::TabFocus);
        container->setGeometry(0, 0, width, height);
        container->setFocusProxy(area);
        window.show();
        settle();
    }
    size_t children() const { return size_t(container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size()); }
};

// ListLoad, then the host's own placing of the window it got.
QWidget* load(Host& host, const std::string& path, int flags, int width = 640, int height = 480) {
    std::string copy = path;
    auto* widget = static_cast<QWidget*>(ListLoad(host.container, copy.data(), flags));
    if (widget) {
        widget->move(0, 0);
        widget->resize(width, height);
    }
    settle();
    return widget;
}

// What the widget paints, as 0x00RRGGBB, top row first.
std::vector<uint32_t> painted(QWidget* widget, int& width, int& height) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    width = image.width();
    height = image.height();
    std::vector<uint32_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rgb.push_back(image.pixel(x, y) & 0xFFFFFF);
    return rgb;
}

size_t openFiles() {
    size_t n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}

// At the viewer's zoom of 3 (its default, no fit asked), centred in 640 x
// 480; the window is the host's container's child, and closing takes it away.
TEST_F(QtDoor, DrawsTheScreenAtItsZoom) {
    const std::vector<uint8_t> screen = randomBytes(6912, 901);
    Host host;
    QWidget* widget = load(host, writeFile("door.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), host.container);
    EXPECT_TRUE(widget->isVisible());
    // The host's focus call gives the viewer the keys.
    QApplication::setActiveWindow(&host.window);
    widget->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), widget);
    EXPECT_EQ(host.children(), 1u);
    int w, h;
    const std::vector<uint32_t> got = painted(widget, w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    uint32_t width, height;
    const std::vector<uint32_t> want = shownAlone(screen, "scr", width, height);
    int wrong = 0;
    // 768 x 576 does not fit 640 x 480: the middle of the picture shows.
    const int left = (768 - 640) / 2, top = (576 - 480) / 2;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) wrong += got[size_t(y) * 640 + x] != want[size_t((y + top) / 3) * width + (x + left) / 3];
    EXPECT_EQ(wrong, 0);
    ListCloseWindow(widget);
    settle();
    EXPECT_EQ(host.children(), 0u);
}

// Every kind of file at 1:1, each pixel as the core shows the same bytes
// alone under the file's name, in a margin of the picture's border colour.
TEST_F(QtDoor, EveryKindIsShownAsTheCoreShowsIt) {
    const Settings kept = snapshotSettings();
    sharedSettings.zoom = 4;
    constexpr int Margin = 10;
    const Bytes standard = steady(randomBytes(6912, 911)), gigascreen = steady(steady(randomBytes(13824, 912)), 6912);
    Bytes snapshot = steady(randomBytes(49179, 913), 27);
    snapshot[26] = 5;  // a cyan border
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
    Host host;
    for (const KindOfFile& k : kinds) {
        uint32_t width, height;
        const std::vector<uint32_t> want = shownAlone(k.picture, k.extension, width, height);
        const int areaWidth = int(width) + 2 * Margin, areaHeight = int(height) + 2 * Margin;
        QWidget* widget = load(host, writeFile(k.name, k.file), 0, areaWidth, areaHeight);
        ASSERT_NE(widget, nullptr) << k.name;
        int w, h;
        const std::vector<uint32_t> got = painted(widget, w, h);
        ASSERT_EQ(w, areaWidth) << k.name;
        int wrong = 0, wrongBorder = 0;
        const uint32_t border = viewerRecordQt(widget).borderColour;
        for (int y = 0; y < areaHeight; ++y)
            for (int x = 0; x < areaWidth; ++x) {
                const bool inside = x >= Margin && y >= Margin && x < Margin + int(width) && y < Margin + int(height);
                const uint32_t colour = got[size_t(y) * areaWidth + x];
                if (inside)
                    wrong += colour != want[size_t(y - Margin) * width + (x - Margin)];
                else
                    wrongBorder += colour != border;
            }
        EXPECT_EQ(wrong, 0) << k.name;
        EXPECT_EQ(wrongBorder, 0) << k.name;
        if (std::strcmp(k.name, "snapshot.sna") == 0) {
            EXPECT_EQ(border, builtInPalette[5]) << "the snapshot's border";
        }
        ListCloseWindow(widget);
        settle();
    }
    sharedSettings = kept;
}

// Files that are no picture are the next plug-in's, quietly, with nothing
// kept; a pointer that is no live widget is never read, as parent or window.
TEST_F(QtDoor, RefusesWhatItCannotShow) {
    Host host;
    const std::vector<RefusedFile> cases = filesNoViewerShows("qt-door-fifo.scr");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        const size_t bytes = __sanitizer_get_current_allocated_bytes();
        for (int i = 0; i < 20; ++i) EXPECT_EQ(load(host, c.path, 0), nullptr) << c.what;
        EXPECT_EQ(host.children(), 0u) << c.what;
        EXPECT_LT(__sanitizer_get_current_allocated_bytes(), bytes + 16 * 1024) << c.what << ": nothing kept";
    }
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    std::string picture = writeFile("door.scr", randomBytes(6912, 902));
    EXPECT_EQ(ListLoad(page, picture.data(), 0), nullptr) << "a parent that is no widget";
    EXPECT_EQ(ListLoad(nullptr, picture.data(), 0), nullptr) << "no parent";
    EXPECT_EQ(ListSendCommand(page, 2, 0), 1) << "a window that is no widget";
    ListCloseWindow(page);
    EXPECT_EQ(ListSendCommand(host.container, 2, 0), 1) << "a widget not ours is left alone";
    ListCloseWindow(host.container);
    munmap(page, 4096);
    EXPECT_EQ(host.children(), 0u);
    char detect[4096];
    ListGetDetectString(detect, sizeof detect);
    EXPECT_STREQ(detect, ExtendedDetectString);
}

// How a process that is no Qt Widgets host is set up, in a child of this
// program started again before the QApplication.
constexpr char WithoutQt[] = "--without-qt";
constexpr char CoreOnly[] = "--qt-core-only";

// ListLoad's faults, as bits of the exit status: the parent is a page that
// may not be read.
int refusalFaults(const char* path, bool coreMade) {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return 9;
    std::string copy = path;
    int faults = ListLoad(page, copy.data(), 2) ? 1 : 0;
    failHeapAllocations(0, 1);
    faults |= ListLoad(page, copy.data(), 2) ? 2 : 0;
    failHeapAllocations(0, 0);
    faults |= boxes.empty() ? 0 : 4;
    const QCoreApplication* application = QCoreApplication::instance();
    faults |= (application != nullptr) != coreMade || (application && application->inherits("QApplication")) ? 8 : 0;
    return faults;
}

// A process without Qt, and one with Qt's core application alone, are
// refused quietly: no widget, no box, no QApplication made, the parent never
// read, even with no memory for a view.
TEST_F(QtDoor, AProcessThatIsNoQtWidgetsHostGetsAQuietRefusal) {
    const std::string path = writeFile("no qt.scr", randomBytes(6912, 921));
    for (const char* mode : {WithoutQt, CoreOnly}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl("/proc/self/exe", "mirel_qt_tests", mode, path.c_str(), static_cast<char*>(nullptr));
            _exit(9);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << mode << " died of signal " << WTERMSIG(status);
        const int faults = WEXITSTATUS(status);
        EXPECT_FALSE(faults & 1) << "a picture was taken in " << mode;
        EXPECT_FALSE(faults & 2) << "no memory: refused in " << mode;
        EXPECT_FALSE(faults & 4) << "a box was shown in " << mode;
        EXPECT_FALSE(faults & 8) << "an application was made in " << mode;
        EXPECT_NE(faults, 9) << mode << " was not set up";
    }
}

// A key as the window system delivers it to the focus, the viewer: whether
// the viewer answered it, leaving the host nothing.
bool press(QWidget* viewer, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
    auto* area = static_cast<FormArea*>(viewer->parentWidget()->parentWidget());
    area->keys.clear();
    QTest::simulateEvent(viewer, true, key, modifiers, text, false);
    settle();
    return area->keys.empty();
}

bool pressText(QWidget* widget, const char* text) {
    const QChar c = QLatin1Char(text[0]);
    return press(widget, c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString::fromLatin1(text));
}

void clearClipboard() { QGuiApplication::clipboard()->setText("earlier"); }
bool clipboardHasImage() { return QGuiApplication::clipboard()->mimeData()->hasImage(); }

// Ctrl+C and the host's copy command put the picture as shown (here
// inverted) on the clipboard, at 1:1 whatever the zoom.
TEST_F(QtDoor, CopyPutsThePictureAsShownOnTheClipboard) {
    const std::vector<uint8_t> screen = randomBytes(6912, 904);
    Host host;
    // Asked by the host before the first paint: nothing to copy yet.
    std::string early = writeFile("copy.scr", screen);
    void* window = ListLoad(host.container, early.data(), 0);
    ASSERT_NE(window, nullptr);
    clearClipboard();
    EXPECT_EQ(ListSendCommand(window, 1, 0), 1) << "before the first paint";
    EXPECT_FALSE(clipboardHasImage());
    ListCloseWindow(window);
    settle();
    QWidget* widget = load(host, writeFile("copy.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    int w, h;
    painted(widget, w, h);
    uint32_t width, height;
    const std::vector<uint32_t> shown = shownAlone(screen, "scr", width, height);
    ASSERT_TRUE(pressText(widget, "i"));
    for (int way = 0; way < 2; ++way) {
        clearClipboard();
        if (way == 0)
            EXPECT_TRUE(press(widget, Qt::Key_C, Qt::ControlModifier, "\x03"));
        else
            EXPECT_EQ(ListSendCommand(widget, 1, 0), 0);
        const QImage copied = QGuiApplication::clipboard()->image();
        ASSERT_EQ(copied.width(), 256) << way;
        ASSERT_EQ(copied.height(), 192) << way;
        int wrong = 0;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x) {
                // Inverted: every pixel takes the other of its cell's two colours.
                const uint8_t a = screen[6144 + 32 * (y / 8) + x / 8];
                const uint32_t ink = builtInPalette[(a & 7) + (a & 64 ? 8 : 0)],
                               paper = builtInPalette[((a >> 3) & 7) + (a & 64 ? 8 : 0)];
                wrong += (copied.pixel(x, y) & 0xFFFFFF) != (shown[size_t(y) * 256 + x] == ink ? paper : ink);
            }
        EXPECT_EQ(wrong, 0) << way;
    }
    ListCloseWindow(widget);
    settle();
}

// The menu the right button (or the Menu key) opens, as its items' labels,
// ticks and whether they can be chosen; the item labelled `choose` is
// chosen as a user would, else the menu is closed unchosen.
struct MenuItem {
    std::string label;
    int ticked;  // -1: no tick box
    bool enabled;
    bool operator==(const MenuItem& o) const { return label == o.label && ticked == o.ticked && enabled == o.enabled; }
};
void PrintTo(const MenuItem& item, std::ostream* out) {
    *out << item.label << (item.ticked < 0 ? "" : item.ticked ? " ticked" : " unticked") << (item.enabled ? "" : " greyed");
}

std::vector<MenuItem> menuSeen;
bool menuShown = false;

// Answers the menu once it is open: called before the event that opens it.
void answerMenu(const char* choose) {
    menuSeen.clear();
    menuShown = false;
    QTimer::singleShot(0, [choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        menuShown = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            menuSeen.push_back({action->text().toStdString(), action->isCheckable() ? int(action->isChecked()) : -1,
                                action->isEnabled()});
            if (choose && menuSeen.back().label == choose) chosen = action;
        }
        if (!chosen) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
    });
}

bool mouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, int x, int y) {
    // A move has no button of its own, only those held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(x, y), widget->mapToGlobal(QPoint(x, y)), changed, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    settle();
    return event.isAccepted();
}

std::vector<MenuItem> rightClick(QWidget* widget, const char* choose = nullptr) {
    answerMenu(choose);
    QPointer<QWidget> alive = widget;  // the host may close the viewer meanwhile
    mouse(widget, QEvent::MouseButtonPress, Qt::RightButton, 10, 10);
    if (alive) mouse(widget, QEvent::MouseButtonRelease, Qt::RightButton, 10, 10);
    return menuSeen;
}

// The same commands as the keys, their state ticked; a tape's steps only
// for a file of several screens, greyed where no screen lies that way.
TEST_F(QtDoor, TheMenuShowsAndSwitchesTheViewersState) {
    const std::vector<uint8_t> screen = randomBytes(6912, 906);
    Host host;
    QWidget* widget = load(host, writeFile("menu.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    int w, h;
    painted(widget, w, h);
    const std::vector<MenuItem> plain = {
        {"&Copy", -1, true},         {"&Fit to window", 0, true}, {"&Multicolour in colour", 0, true},
        {"&Config...", -1, true},    {"Save &BMP...", -1, true},  {"&Attributes", 1, true},
        {"&Invert", 0, true},        {"Zoom filter", 0, true},    {"Smooth filter", 0, true},
    };
    EXPECT_EQ(rightClick(widget, "&Invert"), plain);
    EXPECT_TRUE(viewerRecordQt(widget).invert);
    std::vector<MenuItem> inverted = plain;
    inverted[6].ticked = 1;
    EXPECT_EQ(rightClick(widget, "&Fit to window"), inverted) << "the switch took";
    inverted[1].ticked = 1;
    EXPECT_EQ(rightClick(widget, "&Fit to window"), inverted) << "fitted now";
    inverted[1].ticked = 0;
    EXPECT_EQ(rightClick(widget), inverted) << "and back to the zoom";
    clearClipboard();
    rightClick(widget, "&Copy");
    EXPECT_TRUE(clipboardHasImage());
    // The options entry opens the dialog over the viewer's window; the host
    // closes the viewer while it is open, and the dialog is cancelled.
    std::string dialogTitle;
    QWidget* dialogOwner = nullptr;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            dialogTitle = dialog->windowTitle().toStdString();
            dialogOwner = dialog->parentWidget();
            ListCloseWindow(widget);
            dialog->close();
        });
    });
    rightClick(widget, "&Config...");
    settle();
    EXPECT_FALSE(dialogTitle.empty()) << "a dialog was shown";
    EXPECT_EQ(dialogOwner, &host.window);
    EXPECT_EQ(host.children(), 0u);
    widget = load(host, writeFile("menu.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    painted(widget, w, h);
    // Closed by the host while the menu is open: the choice finds no viewer.
    answerMenu("&Invert");
    QTimer::singleShot(0, [widget] { ListCloseWindow(widget); });
    mouse(widget, QEvent::MouseButtonPress, Qt::RightButton, 10, 10);
    settle();
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(host.children(), 0u);

    std::vector<uint8_t> tape;
    for (int i = 0; i < 2; ++i) appendTapBlock(tape, flagged(randomBytes(6912, 907 + i)));
    widget = load(host, writeFile("menu.tap", tape), 0);
    ASSERT_NE(widget, nullptr);
    painted(widget, w, h);
    std::vector<MenuItem> steps = plain;
    steps.push_back({"&Next screen", -1, true});
    steps.push_back({"&Previous screen", -1, false});
    EXPECT_EQ(rightClick(widget, "&Next screen"), steps);
    EXPECT_EQ(viewerRecordQt(widget).screenIndex, 1u);
    steps[9].enabled = false;
    steps[10].enabled = true;
    EXPECT_EQ(rightClick(widget), steps) << "at the last screen";
    ListCloseWindow(widget);
    settle();
}

// A wheel turn (angle: Qt's, 120 a notch; x positive for a tilt left) at (x, y).
bool wheel(QWidget* widget, QPoint angle, Qt::KeyboardModifiers modifiers, int x, int y) {
    QWheelEvent event(QPointF(x, y), QPointF(widget->mapToGlobal(QPoint(x, y))), QPoint(), angle, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
    settle();
    return event.isAccepted();
}

// How many of the widget's pixels are not the picture's stretched to
// shownWidth x shownHeight with its top left corner at (left, top); a pixel
// on an edge between two of the picture's may be either. Only the pixels
// inside the picture count.
int wrongPixels(QWidget* widget, const std::vector<uint32_t>& want, uint32_t width, uint32_t height, int left, int top,
                int shownWidth, int shownHeight, int& counted) {
    int areaWidth, areaHeight;
    const std::vector<uint32_t> got = painted(widget, areaWidth, areaHeight);
    counted = 0;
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

// The save dialog is asked for here, and never shown.
int savesAsked = 0;
bool countSave(QWidget*, const ViewerState&, std::string&, ExportType&) {
    ++savesAsked;
    return false;
}

// Every key, wheel turn and button the viewer answers, each on a view of its
// own at zoom 3 in 320 x 240: the picture is 768 x 576 and can move 224 each
// way sideways and 168 up and down. What it leaves is the host's: unanswered
// (passed on to the host's container) and nothing changed.
TEST_F(QtDoor, KeysWheelAndMouseAsTheHostDeliversThem) {
    using Send = std::function<bool(QWidget*)>;
    const auto key = [](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = QString()) -> Send {
        return [=](QWidget* w) { return press(w, code, modifiers, text); };
    };
    const auto typed = [](const char* text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) -> Send {
        return [=](QWidget* w) {
            const QChar c = QLatin1Char(text[0]);
            return press(w, c.toUpper().unicode(), modifiers | (c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier),
                         QString::fromLatin1(text));
        };
    };
    const auto turn = [](int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int px = 160, int py = 120) -> Send {
        return [=](QWidget* w) { return wheel(w, QPoint(x, y), modifiers, px, py); };
    };
    const Send drag = [](QWidget* w) {
        const bool answered = mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, 100, 100) &&
                              mouse(w, QEvent::MouseMove, Qt::LeftButton, 130, 110) &&
                              mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, 130, 110);
        // After the release a move is no drag, whatever button is held then.
        mouse(w, QEvent::MouseMove, Qt::NoButton, 200, 200);
        mouse(w, QEvent::MouseMove, Qt::MiddleButton, 150, 150);
        return answered;
    };
    const Send doubleClick = [](QWidget* w) {
        return mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, 100, 100) &&
               mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, 100, 100) &&
               mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, 100, 100) &&
               mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, 100, 100);
    };
    const auto then = [](Send first, Send second) -> Send {
        return [=](QWidget* w) {
            EXPECT_TRUE(first(w));
            return second(w);
        };
    };
    constexpr Qt::KeyboardModifiers None = Qt::NoModifier, Ctrl = Qt::ControlModifier, Shift = Qt::ShiftModifier,
                                    Alt = Qt::AltModifier, Keypad = Qt::KeypadModifier;
    enum Also { none = 0, inverted = 1, zoomFiltered = 2, fitted = 4, copied = 8, menu = 16, saveAsked = 32 };
    const struct {
        const char* what;
        Send send;
        bool handled;
        int32_t panX, panY, zoom;
        int also;
    } cases[] = {
        {"Left", key(Qt::Key_Left), true, 32, 0, 12, none},
        {"Right", key(Qt::Key_Right), true, -32, 0, 12, none},
        {"Up", key(Qt::Key_Up), true, 0, 32, 12, none},
        {"Down", key(Qt::Key_Down), true, 0, -32, 12, none},
        {"Home", key(Qt::Key_Home), true, 224, 168, 12, none},
        {"End", key(Qt::Key_End), true, -224, -168, 12, none},
        {"keypad Left", key(Qt::Key_Left, Keypad), true, 32, 0, 12, none},
        {"keypad End", key(Qt::Key_End, Keypad), true, -224, -168, 12, none},
        // Fitted, the picture fills the area: nothing to move, the host's key.
        {"Up with nothing to move", then(doubleClick, key(Qt::Key_Up)), false, 0, 0, 12, fitted},
        {"+", typed("+"), true, 0, 0, 13, none},
        {"-", typed("-"), true, 0, 0, 11, none},
        {"keypad +", key(Qt::Key_Plus, Keypad, "+"), true, 0, 0, 13, none},
        {"keypad -", key(Qt::Key_Minus, Keypad, "-"), true, 0, 0, 11, none},
        {"i", typed("i"), true, 0, 0, 12, inverted},
        {"U", typed("U"), true, 0, 0, 12, zoomFiltered},
        {"b", typed("b"), true, 0, 0, 12, saveAsked},
        {". on a single screen", typed("."), false, 0, 0, 12, none},
        {"Alt+i", typed("i", Alt), false, 0, 0, 12, none},
        {"Alt+plus", typed("+", Alt), false, 0, 0, 12, none},
        {"Ctrl+i", key(Qt::Key_I, Ctrl, "\x09"), false, 0, 0, 12, none},
        {"Ctrl+C", key(Qt::Key_C, Ctrl, "\x03"), true, 0, 0, 12, copied},
        {"Ctrl+Shift+C", key(Qt::Key_C, Ctrl | Shift, "\x03"), true, 0, 0, 12, copied},
        {"c alone", typed("c"), false, 0, 0, 12, none},
        {"Menu", key(Qt::Key_Menu), true, 0, 0, 12, menu},
        {"F3, no text", key(Qt::Key_F3), false, 0, 0, 12, none},
        {"wheel up", turn(0, 120), true, 0, 64, 12, none},
        {"wheel down", turn(0, -120), true, 0, -64, 12, none},
        {"tilt left", turn(120, 0), true, 64, 0, 12, none},
        {"tilt right", turn(-120, 0), true, -64, 0, 12, none},
        {"Shift+wheel up", turn(0, 120, Shift), true, 64, 0, 12, none},
        {"Shift+wheel down", turn(0, -120, Shift), true, -64, 0, 12, none},
        {"a touchpad's two halves of a notch", then(turn(0, 60), turn(0, 60)), true, 0, 64, 12, none},
        {"Ctrl+wheel up", turn(0, 120, Ctrl), true, 0, 0, 13, none},
        {"Ctrl+wheel down", turn(0, -120, Ctrl), true, 0, 0, 11, none},
        {"Ctrl+tilt left", turn(120, 0, Ctrl), true, 0, 0, 11, none},
        {"Ctrl+tilt right", turn(-120, 0, Ctrl), true, 0, 0, 13, none},
        // The picture's point (88, 66) stays under the pointer at (40, 30).
        {"Ctrl+wheel up off the centre", turn(0, 120, Ctrl, 40, 30), true, 10, 7, 13, none},
        {"Ctrl+wheel down off the centre", turn(0, -120, Ctrl, 40, 30), true, -10, -7, 11, none},
        {"a drag, the pointer moved on after the release", drag, true, 30, 10, 12, none},
        {"a double click", doubleClick, true, 0, 0, 12, fitted},
    };
    (void)None;
    const Settings kept = snapshotSettings();
    const std::vector<uint8_t> screen = randomBytes(6912, 916);
    uint32_t width, height;
    const std::vector<uint32_t> want = shownAlone(screen, "scr", width, height);
    const std::string path = writeFile("input.scr", screen);
    const ExportPathAskerQt dialog = askExportPathQt;
    askExportPathQt = countSave;
    Host host;
    for (const auto& c : cases) {
        sharedSettings = kept;
        savesAsked = 0;
        QWidget* widget = load(host, path, 0, 320, 240);
        ASSERT_NE(widget, nullptr) << c.what;
        int w, h;
        painted(widget, w, h);
        clearClipboard();
        answerMenu(nullptr);
        EXPECT_EQ(c.send(widget), c.handled) << c.what;
        settle();
        const ViewerState& state = viewerRecordQt(widget);
        EXPECT_NEAR(state.panX, c.panX, 1) << c.what;
        EXPECT_NEAR(state.panY, c.panY, 1) << c.what;
        EXPECT_EQ(state.settings.zoom, c.zoom) << c.what;
        EXPECT_EQ(state.invert, (c.also & inverted) != 0) << c.what;
        EXPECT_EQ(state.settings.filterZoom, (c.also & zoomFiltered) != 0) << c.what;
        EXPECT_EQ(paintGeometry(320, 240, state).fitted, (c.also & fitted) != 0) << c.what;
        EXPECT_EQ(savesAsked, (c.also & saveAsked) ? 1 : 0) << c.what;
        EXPECT_EQ(clipboardHasImage(), (c.also & copied) != 0) << c.what;
        EXPECT_EQ(menuShown, (c.also & menu) != 0) << c.what;
        if (!(c.also & (inverted | zoomFiltered))) {
            // Painted where the record says.
            const bool fit = (c.also & fitted) != 0;
            const double scale = fit ? 1.25 : state.settings.zoom / 4.0;
            const int shownWidth = int(256 * scale), shownHeight = int(192 * scale);
            int counted;
            const int wrong = wrongPixels(widget, want, width, height, (320 - shownWidth) / 2 + (fit ? 0 : state.panX),
                                          (240 - shownHeight) / 2 + (fit ? 0 : state.panY), shownWidth, shownHeight,
                                          counted);
            EXPECT_EQ(counted, 320 * 240) << c.what;
            EXPECT_LT(wrong, counted / 100) << c.what;
        }
        ListCloseWindow(widget);
        settle();
    }
    // The keys left reach the host once, as the window system's, and the
    // host may close the viewer in its handling of one (Escape).
    QWidget* widget = load(host, path, 0, 320, 240);
    ASSERT_NE(widget, nullptr);
    int w, h;
    painted(widget, w, h);
    host.area->keysPassedOn = 0;
    EXPECT_FALSE(press(widget, Qt::Key_F3));
    EXPECT_EQ(host.area->keys, std::vector<int>{Qt::Key_F3});
    EXPECT_EQ(host.area->keysPassedOn, 0) << "passed on again";
    host.area->onKey = [&](int key) {
        if (key == Qt::Key_Escape) ListCloseWindow(widget);
    };
    QPointer<QWidget> viewer = widget;
    EXPECT_FALSE(press(widget, Qt::Key_Escape));
    host.area->onKey = nullptr;
    EXPECT_EQ(ListSendCommand(widget, 2, 0), 1) << "closed";
    settle();
    EXPECT_TRUE(viewer.isNull());
    EXPECT_EQ(host.children(), 0u);
    askExportPathQt = dialog;
    sharedSettings = kept;
}

// The paints a widget gets, to tell that it was asked to repaint (a grab
// paints it anew whatever was asked).
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// How the picture is painted for the host's fit flags (at ListLoad, or
// later by lc_newparams) and the zoom filter: where, how large, and whether
// stretched smoothly (colours no palette has) or pixel for pixel.
TEST_F(QtDoor, TheHostsFitFlagsAndTheZoomFilter) {
    const std::vector<uint8_t> screen = randomBytes(6912, 917);
    const std::string standard = writeFile("flags.scr", screen);
    constexpr int Fit = 2, LargerOnly = 0x20, NoCommand = -1;
    const struct {
        const char* what;
        int areaWidth, areaHeight, loadFlags, zoomKeys, newParams;
        bool zoomFilter;
        int left, top, shownWidth, shownHeight;
    } cases[] = {
        {"no flags: the zoom", 320, 240, 0, 0, NoCommand, false, -224, -168, 768, 576},
        {"fit at ListLoad", 320, 240, Fit, 0, NoCommand, false, 0, 0, 320, 240},
        {"fit asked later", 320, 240, 0, 0, Fit, false, 0, 0, 320, 240},
        {"fit asked again after a zoom key", 320, 240, Fit, 1, Fit, false, 0, 0, 320, 240},
        {"fit taken back later", 320, 240, Fit, 0, 0, false, -224, -168, 768, 576},
        {"larger only, the zoom too large", 320, 240, 0, 0, LargerOnly, false, 0, 0, 320, 240},
        {"larger only, the zoom fits", 800, 600, 0, 0, LargerOnly, false, 16, 12, 768, 576},
        {"fit enlarges", 800, 600, 0, 0, Fit, false, 0, 0, 800, 600},
        {"fit, not a whole multiple", 700, 500, Fit, 0, NoCommand, false, 17, 0, 666, 500},
        {"the zoom filter", 320, 240, 0, 0, NoCommand, true, -224, -168, 768, 576},
    };
    const Settings kept = snapshotSettings();
    Host host;
    uint32_t width, height;
    const std::vector<uint32_t> want = shownAlone(screen, "scr", width, height);
    for (const auto& c : cases) {
        sharedSettings = kept;
        QWidget* widget = load(host, standard, c.loadFlags, c.areaWidth, c.areaHeight);
        ASSERT_NE(widget, nullptr) << c.what;
        int w, h;
        painted(widget, w, h);
        for (int i = 0; i < c.zoomKeys; ++i) EXPECT_TRUE(pressText(widget, "+")) << c.what;
        if (c.newParams != NoCommand) {
            PaintCount count;
            widget->installEventFilter(&count);
            EXPECT_EQ(ListSendCommand(widget, 2, c.newParams), 0) << c.what;
            settle();
            widget->removeEventFilter(&count);
            EXPECT_GT(count.paints, 0) << c.what << ": the host's new flags repaint the viewer";
        }
        if (c.zoomFilter) {
            EXPECT_TRUE(pressText(widget, "U")) << c.what;
        }
        int counted;
        const int wrong = wrongPixels(widget, want, width, height, c.left, c.top, c.shownWidth, c.shownHeight, counted);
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

// A tape's screens step with '.' and ','; the counter shows over the
// picture's corner for a moment, then the picture again.
TEST_F(QtDoor, ATapesScreensStepWithTheCounterForAMoment) {
    const Settings kept = snapshotSettings();
    sharedSettings.zoom = 4;
    std::vector<Bytes> screens;
    Bytes tape;
    for (int i = 0; i < 3; ++i) {
        screens.push_back(steady(randomBytes(6912, 930 + i)));
        appendTapBlock(tape, flagged(screens.back()));
    }
    Host host;
    QWidget* widget = load(host, writeFile("steps.tap", tape), 0, 256, 192);
    ASSERT_NE(widget, nullptr);
    uint32_t width, height;
    int w, h;
    EXPECT_EQ(painted(widget, w, h), shownAlone(screens[0], "scr", width, height));
    EXPECT_FALSE(pressText(widget, ",")) << "no screen before the first";
    ASSERT_TRUE(pressText(widget, "."));
    ASSERT_TRUE(pressText(widget, "."));
    EXPECT_FALSE(pressText(widget, ".")) << "no screen after the last";
    const std::vector<uint32_t> third = shownAlone(screens[2], "scr", width, height), shown = painted(widget, w, h);
    // The counter's box: black from (6, 6), white text in it; the rest is the picture.
    EXPECT_EQ(shown[6 * 256 + 6], 0u);
    int white = 0, wrongOutside = 0;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint32_t colour = shown[size_t(y) * 256 + x];
            if (x < 6 + 60 && y < 6 + 24)
                white += (colour & 0x808080) == 0x808080;
            else
                wrongOutside += colour != third[size_t(y) * 256 + x];
        }
    EXPECT_GT(white, 5) << "the counter's text";
    EXPECT_EQ(wrongOutside, 0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < int(ScreenNumberMilliseconds) + 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(painted(widget, w, h), third) << "the counter gone";
    EXPECT_TRUE(pressText(widget, ","));
    EXPECT_EQ(viewerRecordQt(widget).screenIndex, 1u);
    ListCloseWindow(widget);
    settle();
    sharedSettings = kept;
}

// A disk's screens of two sizes: the taller one gets a frame of its own and
// is drawn whole; zoomed past the window's edges, the counter still stands
// in the window's corner.
TEST_F(QtDoor, AScreenOfAnotherSizeAndTheCounterOverALargerPicture) {
    const Settings kept = snapshotSettings();
    sharedSettings.zoom = 4;
    const Bytes screen = steady(randomBytes(6912, 940));
    Bytes cells = randomBytes(7 + 32 * 30 * 8, 941);  // CHR$: 32 x 30 cells of 8 bytes, 256 x 240
    const uint8_t chrHeader[] = {'c', 'h', 'r', '$', 32, 30, 8};
    std::copy(std::begin(chrHeader), std::end(chrHeader), cells.begin());
    const Bytes disk = trdImage({{"screen", 'C', 16384, 6912, screen}, {"cells", 'C', 16384, uint16_t(cells.size()), cells}});
    Host host;
    QWidget* widget = load(host, writeFile("sizes.trd", disk), 0, 256, 240);
    ASSERT_NE(widget, nullptr);
    int w, h;
    painted(widget, w, h);
    ASSERT_TRUE(pressText(widget, "."));
    uint32_t width, height;
    const std::vector<uint32_t> tall = shownAlone(cells, "ch$", width, height), shown = painted(widget, w, h);
    ASSERT_EQ(width * height, 256u * 240);
    int wrong = 0;
    for (int y = 30; y < 240; ++y)
        for (int x = 0; x < 256; ++x) wrong += shown[size_t(y) * 256 + x] != tall[size_t(y) * 256 + x];
    EXPECT_EQ(wrong, 0) << "the taller screen below the counter";
    ListCloseWindow(widget);
    settle();

    // At three times the size the picture's corner lies outside the window.
    sharedSettings.zoom = 12;
    widget = load(host, writeFile("sizes.trd", disk), 0, 256, 240);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(pressText(widget, "."));
    ASSERT_TRUE(viewerRecordQt(widget).screenNumberShown);
    const std::vector<uint32_t> counted = painted(widget, w, h);
    viewerRecordQt(widget).screenNumberShown = false;
    const std::vector<uint32_t> plain = painted(widget, w, h);
    int counter = 0;
    for (int y = 6; y < 6 + 19; ++y)
        for (int x = 6; x < 6 + 30; ++x) counter += counted[size_t(y) * 256 + x] != plain[size_t(y) * 256 + x];
    EXPECT_GT(counter, 200) << "the counter's box in the window's corner";
    ListCloseWindow(widget);
    settle();
    sharedSettings = kept;
}

// A flashing picture changes phase on its own timer.
TEST_F(QtDoor, AFlashingPictureAlternates) {
    const Settings kept = snapshotSettings();
    sharedSettings.zoom = 4;
    Bytes screen = steady(randomBytes(6912, 935));
    for (size_t i = 6144; i < 6912; ++i) screen[i] = uint8_t(0x80 | 0x38 | (i & 7));  // every cell flashes on white paper
    Host host;
    QWidget* widget = load(host, writeFile("flash.scr", screen), 0, 256, 192);
    ASSERT_NE(widget, nullptr);
    int w, h;
    const std::vector<uint32_t> first = painted(widget, w, h);
    const bool phase = viewerRecordQt(widget).flashPhase;
    QElapsedTimer clock;
    clock.start();
    while (viewerRecordQt(widget).flashPhase == phase && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_NE(viewerRecordQt(widget).flashPhase, phase);
    const std::vector<uint32_t> second = painted(widget, w, h);
    int swapped = 0;
    for (size_t i = 0; i < first.size(); ++i) swapped += first[i] != second[i];
    EXPECT_GT(swapped, int(first.size()) / 4) << "ink and paper swapped";
    // Attributes off, nothing flashes: the timer stops at the first phase,
    // where the picture starts again with its attributes.
    ASSERT_FALSE(phase);
    EXPECT_TRUE(pressText(widget, "I"));
    EXPECT_FALSE(viewerRecordQt(widget).flashPhase) << "the first phase without a timer";
    EXPECT_TRUE(pressText(widget, "I"));
    ListCloseWindow(widget);
    settle();
    sharedSettings = kept;
}

// The save dialog is answered here: a path and what the dialog gives.
struct SaveAnswer {
    std::string path;
    ExportType type;
    bool chosen;
    QWidget* closeFirst;  // the host closes the viewer while the dialog is open
} answer;

bool answerSave(QWidget*, const ViewerState&, std::string& path, ExportType& type) {
    if (answer.closeFirst) ListCloseWindow(answer.closeFirst);
    if (!answer.chosen) return false;
    path = answer.path;
    type = answer.type;
    return true;
}

// 'b' and the menu's Save write what the encoders make of the shown
// picture, of the chosen type; a cancel writes nothing, a failure is told in
// a box and leaves no file, and a viewer closed while the dialog was open
// writes nothing.
TEST_F(QtDoor, SaveWritesTheChosenTypeOrTellsWhy) {
    const std::vector<uint8_t> screen = randomBytes(6912, 905);
    Host host;
    const std::string folder = testing::TempDir();
    const struct {
        const char* what;
        SaveAnswer answer;
        bool fromMenu;
        bool written;
        const char* box;
    } cases[] = {
        {"BMP", {folder + "qsaved.bmp", ExportType::bmp, true, nullptr}, false, true, nullptr},
        {"PNG", {folder + "qsaved.png", ExportType::png, true, nullptr}, false, true, nullptr},
        {"PNG from the menu", {folder + "qmenu.png", ExportType::png, true, nullptr}, true, true, nullptr},
        {"cancelled", {folder + "qcancelled.bmp", ExportType::bmp, false, nullptr}, false, false, nullptr},
        {"no such folder", {folder + "missing/qsaved.bmp", ExportType::bmp, true, nullptr}, false, false,
         "No such file or directory"},
        {"closed meanwhile", {folder + "qclosed.bmp", ExportType::bmp, true, nullptr}, false, false, nullptr},
    };
    const ExportPathAskerQt dialog = askExportPathQt;
    askExportPathQt = answerSave;
    for (const auto& c : cases) {
        std::remove(c.answer.path.c_str());
        QWidget* widget = load(host, writeFile("save.scr", screen), 0);
        ASSERT_NE(widget, nullptr);
        int w, h;
        painted(widget, w, h);
        answer = c.answer;
        if (std::string(c.what) == "closed meanwhile") answer.closeFirst = widget;
        boxes.clear();
        if (c.fromMenu)
            rightClick(widget, "Save &BMP...");
        else
            EXPECT_TRUE(pressText(widget, "b")) << c.what;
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
    askExportPathQt = dialog;
}

// Saving over what is at the chosen name: a write that fails (a full disk)
// leaves the old file as it was, and a link there is replaced by the
// picture, its target untouched.
TEST_F(QtDoor, SavingOverAFileNeverLosesIt) {
    const std::vector<uint8_t> screen = randomBytes(6912, 906);
    const NamesToSaveOver names;
    const std::vector<NamesToSaveOver::Case> cases = names.cases();
    ASSERT_FALSE(cases.empty()) << "run tools/setup.sh to make the full disk";
    Host host;
    const ExportPathAskerQt dialog = askExportPathQt;
    askExportPathQt = answerSave;
    for (const auto& c : cases) {
        QWidget* widget = load(host, writeFile("save.scr", screen), 0);
        ASSERT_NE(widget, nullptr);
        answer = {c.path, ExportType::bmp, true, nullptr};
        boxes.clear();
        int w, h;
        painted(widget, w, h);
        EXPECT_TRUE(pressText(widget, "b")) << c.path;
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.path;
        boxes.clear();
        ListCloseWindow(widget);
        settle();
    }
    askExportPathQt = dialog;
    names.expectKept(encoded(screen, ExportType::bmp));
}

// The door's own save dialog, answered as a user would: it proposes the
// shown file's name with ".bmp"; a name without an extension takes the
// type of the filter chosen.
TEST_F(QtDoor, TheSaveDialogProposesTheNameAndTheFilterGivesTheType) {
    Host host;
    const std::string folder = filesFolder();
    QWidget* widget = load(host, writeFile("proposed.scr", randomBytes(6912, 906)), 0);
    ASSERT_NE(widget, nullptr);
    const struct {
        const char* filter;
        const char* name;
        ExportType type;
    } cases[] = {
        {"PNG image (*.png)", "plain", ExportType::png},
        {"BMP image (*.bmp)", "plain", ExportType::bmp},
        {"BMP image (*.bmp)", "named.png", ExportType::png},
    };
    for (const auto& c : cases) {
        QString proposed;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            proposed = dialog->selectedFiles().value(0);
            dialog->selectNameFilter(c.filter);
            dialog->selectFile(QString::fromStdString(folder) + c.name);
            static_cast<QDialog*>(dialog)->accept();
        });
        std::string path;
        ExportType type = c.type == ExportType::png ? ExportType::bmp : ExportType::png;
        ASSERT_TRUE(askExportPathQt(widget, viewerRecordQt(widget), path, type)) << c.filter;
        EXPECT_EQ(proposed.toStdString(), folder + "proposed.bmp");
        EXPECT_EQ(path, folder + c.name) << c.filter;
        EXPECT_EQ(type, c.type) << c.filter << " " << c.name;
    }
    ListCloseWindow(widget);
    settle();
}

// A zoom chosen in a view is what the next one starts with, and is saved
// in the configuration file.
TEST_F(QtDoor, TheZoomChosenIsSavedForTheNextView) {
    const std::string config = moduleConfigFiles().write;
    const std::vector<uint8_t> screen = randomBytes(6912, 908);
    Host host;
    QWidget* widget = load(host, writeFile("zoom.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    const int32_t before = viewerRecordQt(widget).settings.zoom;
    EXPECT_TRUE(pressText(widget, "+"));
    const int32_t chosen = viewerRecordQt(widget).settings.zoom;
    EXPECT_GT(chosen, before);
    ListCloseWindow(widget);
    settle();
    const std::vector<uint8_t> saved = readFile(config);
    const std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find("zoom=" + std::to_string(chosen) + "\n"), std::string::npos) << text;
    widget = load(host, writeFile("zoom.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(viewerRecordQt(widget).settings.zoom, chosen);
    EXPECT_TRUE(pressText(widget, "-"));  // back as it was, for the tests after this one
    ListCloseWindow(widget);
    settle();
    // A view that changed nothing writes nothing: a file the user edits
    // meanwhile stays as it is.
    std::remove(config.c_str());
    widget = load(host, writeFile("zoom.scr", screen), 0);
    ASSERT_NE(widget, nullptr);
    int w, h;
    painted(widget, w, h);
    ListCloseWindow(widget);
    settle();
    EXPECT_NE(access(config.c_str(), F_OK), 0) << "no settings file written";
}

// No memory for a view's record or the file's bytes is told and shows
// nothing; smoothing without memory is told once a view.
TEST_F(QtDoor, NoMemoryIsTold) {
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
    QWidget* widget = load(host, path, 0);
    ASSERT_NE(widget, nullptr);
    int w, h;
    painted(widget, w, h);
    failHeapAllocations(0, 2);
    EXPECT_TRUE(pressText(widget, "u"));
    failHeapAllocations(0, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{FilterErrorText});
    boxes.clear();
    failHeapAllocations(0, 2);
    EXPECT_TRUE(pressText(widget, "i"));
    failHeapAllocations(0, 0);
    EXPECT_TRUE(boxes.empty()) << "told once";
    EXPECT_TRUE(pressText(widget, "u"));  // off again, for the settings the next tests start from
    ListCloseWindow(widget);
    settle();
}

// Flashing pictures run a timer; each cycle opens, paints and closes one.
TEST_F(QtDoor, SoakOfViewersLeavesNothingBehind) {
    std::vector<uint8_t> screen = randomBytes(6912, 903);
    for (int i = 6144; i < 6912; i += 5) screen[i] |= 0x80;
    const std::string path = writeFile("qflash.scr", screen);
    Host host;
    auto cycle = [&] {
        QWidget* widget = load(host, path, 2, 320, 240);
        ASSERT_NE(widget, nullptr);
        int w, h;
        painted(widget, w, h);
        ListSendCommand(widget, 2, 0);
        ListCloseWindow(widget);
        settle();
    };
    for (int i = 0; i < 50; ++i) cycle();
    const size_t files = openFiles(), bytes = __sanitizer_get_current_allocated_bytes();
    const int widgets = QApplication::allWidgets().size();
    for (int i = 0; i < 1000; ++i) cycle();
    EXPECT_EQ(openFiles(), files);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    // A leak of the smallest block the door makes a cycle would add 32 000.
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), bytes + 16 * 1024) << "no growth with the cycles";
    EXPECT_EQ(host.children(), 0u);
    // A timer left behind would fire into a freed viewer now.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 800) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
    showErrorBoxQt = recordBox;
    // The settings come from, and are saved to, a file of the tests' own.
    const std::string config = std::string(testing::TempDir()) + "mirel-qt-door.cfg";
    std::remove(config.c_str());
    moduleConfigFiles() = ConfigFiles{config, config};
    // The module's start, as the first view makes it: tests that keep the
    // settings before their first view keep the file's.
    startListerModule();
    if (argc == 3 && std::strcmp(argv[1], WithoutQt) == 0) return refusalFaults(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], CoreOnly) == 0) {
        QCoreApplication core(argc, argv);
        return refusalFaults(argv[2], true);
    }
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
