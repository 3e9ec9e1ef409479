// The Qt lister's options dialog, driven from inside its own event loop as a
// user works it: keys and clicks on its controls, then Save or Cancel; what
// the viewer is asked to preview, what the settings file holds afterwards,
// where the dialog opens and which boxes it shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "lister_qt/message_box_qt.h"
#include "lister_qt/options_dialog_qt.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"
#include "view/about_text.h"

namespace {

struct Preview {
    QWidget* viewer;
    Settings settings;
};
std::vector<Preview> previews;
void recordPreview(QWidget* viewer, const Settings& settings) { previews.push_back({viewer, settings}); }

std::vector<std::string> boxes;
void recordBox(QWidget*, const char* text) { boxes.push_back(text); }
ErrorBoxQt realBox = nullptr;  // the module's own, for the test that lets it show

// Every field, so that a change to any of them shows in a comparison.
std::string described(const Settings& s) {
    std::ostringstream out;
    out << "bwattr=" << int(s.bwattr) << " flashrate=" << s.flashrate << " smooth=" << s.filterSmooth
        << " zoomFilter=" << s.filterZoom << " zoom=" << s.zoom << " border=" << s.border << " fit=" << s.fitToWindow
        << " crisp=" << s.crispZoom << " multicolour=" << s.multicolorInColor << " colours=" << std::hex;
    for (uint32_t c : s.paletteColours) out << c << ',';
    out << " name=" << std::dec;
    for (char16_t c : s.paletteName) {
        if (!c) break;
        out << char(c);
    }
    return out.str();
}

// A palette section of sixteen colours, entry i being i * step in each channel.
std::string paletteSection(const char* name, uint32_t step) {
    std::ostringstream out;
    out << '[' << name << "]\n" << std::hex << std::uppercase;
    for (uint32_t i = 0; i < 16; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "%X=%06X\n", i, (i * step) * 0x010101u);
        out << line;
    }
    return out.str();
}

void setName(Settings& s, const char* name) {
    std::memset(s.paletteName, 0, sizeof s.paletteName);
    for (size_t i = 0; name[i]; ++i) s.paletteName[i] = char16_t(name[i]);
}

void setSteppedColours(Settings& s, uint32_t step) {
    for (uint32_t i = 0; i < 16; ++i) s.paletteColours[i] = (i * step) * 0x010101u;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename Control>
Control* control(QDialog* dialog, const char* name) {
    auto* c = dialog->findChild<Control*>(name);
    EXPECT_NE(c, nullptr) << "no control " << name;
    return c;
}

// A click on a button's left end, where a check box or radio button has its
// mark whatever the width its layout gives it.
void click(QDialog* dialog, const char* name) {
    QWidget* c = control<QWidget>(dialog, name);
    if (c) QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(std::min(8, c->width() / 2), c->height() / 2));
}

// Keys pressed with the control focused, as the window system delivers them.
void keys(QDialog* dialog, const char* name, std::initializer_list<Qt::Key> pressed) {
    QWidget* c = control<QWidget>(dialog, name);
    if (!c) return;
    c->setFocus();
    for (Qt::Key key : pressed) QTest::keyClick(c, key);
}

// The number typed over what the box held.
void type(QDialog* dialog, const char* name, const char* text) {
    QWidget* c = control<QWidget>(dialog, name);
    if (!c) return;
    c->setFocus();
    QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(c, text);
}

// Waits for the modal window of class T that a click opened, then lets
// `answer` work it; the click itself runs the window's loop.
template <typename T>
void whenUp(std::function<void(T*)> answer, bool* found) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, found] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) return;
        *found = true;
        timer->stop();
        timer->deleteLater();
        answer(window);
    });
    timer->start();
}

// The border colour button opens the colour picker; the user picks 0xRRGGBB
// and OK (or Cancel); with AsItStarts, OK on the colour the picker opened
// with, which the test records.
constexpr uint32_t AsItStarts = 0xFFFFFFFF;
uint32_t pickerStart = 0;
void pickBorderColour(QDialog* dialog, uint32_t rgb, bool ok = true) {
    bool found = false;
    whenUp<QColorDialog>(
        [rgb, ok](QColorDialog* picker) {
            const QColor start = picker->currentColor();
            pickerStart = uint32_t(start.red()) << 16 | uint32_t(start.green()) << 8 | uint32_t(start.blue());
            if (rgb != AsItStarts) picker->setCurrentColor(QColor(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)));
            if (ok)
                picker->accept();
            else
                picker->reject();
        },
        &found);
    click(dialog, "border-colour");
    EXPECT_TRUE(found) << "the colour button opened no picker";
}

// The options dialog over `viewer`: what `user` does once it is up, then a
// click on Save or Cancel.
struct Drive {
    std::function<void(QDialog*)> user;
    bool save;
    bool found = false;
    QRect geometry;              // the dialog's own area, as it opened
    QRect frame;                 // with the frame the platform gives it
    size_t previewsBefore = 0;   // while it opened
    bool errorShown = false;     // the palette error, after `user`
    std::string errorText;
};

void runOptions(QWidget* viewer, const Settings& earlier, Drive& drive) {
    whenUp<QDialog>(
        [&drive](QDialog* dialog) {
            drive.geometry = dialog->geometry();
            drive.frame = dialog->frameGeometry();
            drive.previewsBefore = previews.size();
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Mirel options");
            drive.user(dialog);
            if (auto* error = control<QLabel>(dialog, "palette-error")) {
                drive.errorShown = error->isVisible();
                drive.errorText = error->text().toStdString();
            }
            auto* buttons = control<QDialogButtonBox>(dialog, "buttons");
            if (!buttons) return dialog->reject();
            QPushButton* button = buttons->button(drive.save ? QDialogButtonBox::Save : QDialogButtonBox::Cancel);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        },
        &drive.found);
    showOptionsDialogQt(viewer, earlier, recordPreview);
}

// The settings every case starts from; the palette is the built-in one.
Settings startingSettings() {
    Settings s = defaultSettings();
    std::memcpy(s.paletteColours, builtInPalette, sizeof s.paletteColours);
    s.bwattr = 7;
    s.flashrate = 320;
    s.zoom = 8;
    s.border = BorderAutomatic;
    s.fitToWindow = 0;
    return s;
}

class QtOptionsDialog : public testing::Test {
protected:
    void SetUp() override {
        previews.clear();
        boxes.clear();
        kept = sharedSettings;
        std::remove(config().c_str());
    }
    void TearDown() override {
        for (const std::string& text : boxes) ADD_FAILURE() << "an error box no test expected: " << text;
        sharedSettings = kept;
        moduleConfigFiles() = ConfigFiles{config(), config()};
        std::remove(config().c_str());
    }
    static std::string config() { return moduleConfigFiles().write; }
    Settings kept;
};

struct ControlCase {
    const char* what;
    std::string file;                            // the settings file's text
    std::function<void(Settings&)> start;        // over startingSettings
    std::function<void(QDialog*)> user;
    std::function<void(Settings&)> previewed;    // the last preview, over the start
    bool errorShown;
};

const std::string Palettes = paletteSection("palette_one", 0x11) + paletteSection("palette_two", 0x01);
const std::string Broken = "[palette_broken]\n0=000000\n1=111111\nA=AAAAAA\n";

const ControlCase controlCases[] = {
    {"the attribute typed", "", nullptr, [](QDialog* d) { type(d, "attribute", "56"); },
     [](Settings& s) { s.bwattr = 56; }, false},
    {"the attribute stepped up to its top and no further", "", [](Settings& s) { s.bwattr = 250; },
     [](QDialog* d) { keys(d, "attribute", {Qt::Key_PageUp, Qt::Key_PageUp}); }, [](Settings& s) { s.bwattr = 255; },
     false},
    {"the attribute stepped down to 0 and no further", "", [](Settings& s) { s.bwattr = 1; },
     [](QDialog* d) { keys(d, "attribute", {Qt::Key_Down, Qt::Key_Down}); }, [](Settings& s) { s.bwattr = 0; }, false},
    {"the flash period typed", "", nullptr, [](QDialog* d) { type(d, "flash-rate", "100"); },
     [](Settings& s) { s.flashrate = 100; }, false},
    {"the flash period stepped up to its top and no further", "", [](Settings& s) { s.flashrate = 1995; },
     [](QDialog* d) { keys(d, "flash-rate", {Qt::Key_PageUp}); }, [](Settings& s) { s.flashrate = 2000; }, false},
    {"the flash period stepped down to 0, no flashing", "", [](Settings& s) { s.flashrate = 5; },
     [](QDialog* d) { keys(d, "flash-rate", {Qt::Key_PageDown}); }, [](Settings& s) { s.flashrate = 0; }, false},
    {"crisp zoom switched on", "", nullptr, [](QDialog* d) { click(d, "crisp-zoom"); },
     [](Settings& s) { s.crispZoom = true; }, false},
    {"crisp zoom switched off", "", [](Settings& s) { s.crispZoom = true; }, [](QDialog* d) { click(d, "crisp-zoom"); },
     [](Settings& s) { s.crispZoom = false; }, false},
    {"multicolour in colour switched on", "", nullptr, [](QDialog* d) { click(d, "multicolour"); },
     [](Settings& s) { s.multicolorInColor = true; }, false},
    {"multicolour in colour switched off", "", [](Settings& s) { s.multicolorInColor = true; },
     [](QDialog* d) { click(d, "multicolour"); }, [](Settings& s) { s.multicolorInColor = false; }, false},
    {"fitting off", "", nullptr, [](QDialog* d) { click(d, "fit-off"); }, [](Settings& s) { s.fitToWindow = 1; }, false},
    {"fitting on", "", nullptr, [](QDialog* d) { click(d, "fit-on"); }, [](Settings& s) { s.fitToWindow = 2; }, false},
    {"fitting larger pictures only", "", nullptr, [](QDialog* d) { click(d, "fit-larger"); },
     [](Settings& s) { s.fitToWindow = 3; }, false},
    {"fitting as the lister says", "", [](Settings& s) { s.fitToWindow = 3; }, [](QDialog* d) { click(d, "fit-lister"); },
     [](Settings& s) { s.fitToWindow = 0; }, false},
    {"a palette colour for the border", "", nullptr, [](QDialog* d) { click(d, "border-palette"); },
     [](Settings& s) { s.border = -16; }, false},
    {"the border's palette colour stepped", "", [](Settings& s) { s.border = -16 + 2; },
     [](QDialog* d) { keys(d, "border-palette-colour", {Qt::Key_Up}); }, [](Settings& s) { s.border = -16 + 3; }, false},
    {"the border's palette colour stepped to 7 and no further", "", [](Settings& s) { s.border = -16 + 6; },
     [](QDialog* d) { keys(d, "border-palette-colour", {Qt::Key_PageUp}); }, [](Settings& s) { s.border = -16 + 7; },
     false},
    {"the automatic border", "", [](Settings& s) { s.border = -16 + 2; }, [](QDialog* d) { click(d, "border-auto"); },
     [](Settings& s) { s.border = BorderAutomatic; }, false},
    {"the specified border before a colour is picked", "", nullptr, [](QDialog* d) { click(d, "border-specified"); },
     [](Settings& s) { s.border = 0; }, false},
    {"a colour picked for the specified border", "", [](Settings& s) { s.border = 0x1256A4; },
     [](QDialog* d) { pickBorderColour(d, 0x12A4F0); }, [](Settings& s) { s.border = 0x12A4F0; }, false},
    {"the saved border colour is the one the picker starts from", "", [](Settings& s) { s.border = 0x1256A4; },
     [](QDialog* d) {
         pickBorderColour(d, AsItStarts);
         EXPECT_EQ(pickerStart, 0x1256A4u);
     },
     [](Settings& s) { s.border = 0x1256A4; }, false},
    {"a colour the picker was cancelled on counts for nothing", "", [](Settings& s) { s.border = 0x1256A4; },
     [](QDialog* d) {
         pickBorderColour(d, 0x12A4F0, false);
         click(d, "border-auto");
         click(d, "border-specified");
     },
     [](Settings& s) { s.border = 0x1256A4; }, false},
    {"a colour picked counts once the specified border is chosen", "", nullptr,
     [](QDialog* d) {
         pickBorderColour(d, 0x12A4F0);
         EXPECT_EQ(previews.back().settings.border, BorderAutomatic) << "still automatic";
         click(d, "border-specified");
     },
     [](Settings& s) { s.border = 0x12A4F0; }, false},
    {"the first palette below the built-in one", Palettes, nullptr, [](QDialog* d) { keys(d, "palette", {Qt::Key_Down}); },
     [](Settings& s) {
         setSteppedColours(s, 0x11);
         setName(s, "palette_one");
     },
     false},
    {"the second palette", Palettes, nullptr, [](QDialog* d) { keys(d, "palette", {Qt::Key_Down, Qt::Key_Down}); },
     [](Settings& s) {
         setSteppedColours(s, 0x01);
         setName(s, "palette_two");
     },
     false},
    {"the saved palette is the one chosen at first", Palettes,
     [](Settings& s) {
         setSteppedColours(s, 0x01);
         setName(s, "palette_two");
     },
     [](QDialog* d) { keys(d, "palette", {Qt::Key_Up}); },
     [](Settings& s) {
         setSteppedColours(s, 0x11);
         setName(s, "palette_one");
     },
     false},
    {"a broken palette shows black and says so", Palettes + Broken, nullptr,
     [](QDialog* d) { keys(d, "palette", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}); },
     [](Settings& s) { std::memset(s.paletteColours, 0, sizeof s.paletteColours); }, true},
    {"and the built-in one again takes the error away", Broken, nullptr,
     [](QDialog* d) { keys(d, "palette", {Qt::Key_Down, Qt::Key_Up}); }, [](Settings&) {}, false},
};

// Every control previews its change at once, and only its own; Cancel
// previews the settings from before the dialog again and saves nothing.
TEST_F(QtOptionsDialog, EveryControlPreviewsItsChangeAndCancelRestores) {
    QWidget viewer;
    viewer.resize(320, 240);
    viewer.show();
    for (const ControlCase& c : controlCases) {
        SCOPED_TRACE(c.what);
        previews.clear();
        if (!c.file.empty()) std::ofstream(config()) << c.file;
        Settings start = startingSettings();
        if (c.start) c.start(start);
        sharedSettings = start;
        Settings expected = start;
        c.previewed(expected);
        Settings earlier = start;
        earlier.bwattr = 99;  // what the viewer showed before, told apart from the start
        Drive drive{c.user, false};
        runOptions(&viewer, earlier, drive);
        ASSERT_TRUE(drive.found);
        EXPECT_EQ(drive.previewsBefore, 0u) << "opening previews nothing";
        ASSERT_GE(previews.size(), 2u) << "the change previewed, then the earlier settings";
        EXPECT_EQ(described(previews[previews.size() - 2].settings), described(expected));
        EXPECT_EQ(described(previews.back().settings), described(earlier)) << "cancelled: as it was";
        for (const Preview& p : previews) EXPECT_EQ(p.viewer, &viewer);
        EXPECT_EQ(drive.errorShown, c.errorShown);
        EXPECT_EQ(drive.errorText, "This palette cannot be read.");
        EXPECT_EQ(described(snapshotSettings()), described(start)) << "nothing published";
        EXPECT_EQ(readText(config()), c.file) << "nothing saved";
        std::remove(config().c_str());
    }
}

// Escape and the window's close button cancel as the Cancel button does.
TEST_F(QtOptionsDialog, EscapeOrClosingCancels) {
    const std::function<void(QDialog*)> ways[] = {
        [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](QDialog* d) { d->close(); },
    };
    QWidget viewer;
    viewer.resize(320, 240);
    viewer.show();
    for (const auto& way : ways) {
        previews.clear();
        sharedSettings = startingSettings();
        Settings earlier = startingSettings();
        earlier.bwattr = 99;
        bool found = false;
        whenUp<QDialog>(
            [&](QDialog* d) {
                type(d, "attribute", "56");
                way(d);
            },
            &found);
        showOptionsDialogQt(&viewer, earlier, recordPreview);
        ASSERT_TRUE(found);
        ASSERT_GE(previews.size(), 2u);
        EXPECT_EQ(previews[previews.size() - 2].settings.bwattr, 56);
        EXPECT_EQ(described(previews.back().settings), described(earlier));
        EXPECT_EQ(described(snapshotSettings()), described(startingSettings())) << "nothing published";
    }
}

// Each control says what it changes, and the dialog where its settings go and
// what Mirel is.
TEST_F(QtOptionsDialog, TheControlsSayWhatTheyDo) {
    const struct {
        const char* name;
        std::string text;
    } captions[] = {
        {"crisp-zoom", "Crisp zoom: whole multiples only"},
        {"multicolour", "Multicolour pictures in colour"},
        {"border-auto", "Automatic"},
        {"border-palette", "Palette colour"},
        {"border-specified", "Specified:"},
        {"fit-lister", "Lister's setting"},
        {"fit-off", "Off"},
        {"fit-on", "Fit to window"},
        {"fit-larger", "Fit larger pictures only"},
        {"settings-file", "Settings file: " + config()},
        {"about", AboutText},
    };
    std::ofstream(config()) << paletteSection("palette_grey <b>tones</b>", 0x11);
    QWidget viewer;
    viewer.resize(320, 240);
    viewer.show();
    std::vector<std::string> labels, items;
    Drive drive{[&](QDialog* d) {
                    for (const auto& c : captions) {
                        QWidget* w = control<QWidget>(d, c.name);
                        if (auto* button = qobject_cast<QAbstractButton*>(w)) EXPECT_EQ(button->text().toStdString(), c.text);
                        if (auto* label = qobject_cast<QLabel*>(w)) {
                            EXPECT_EQ(label->text().toStdString(), c.text);
                            EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.name;
                        }
                    }
                    for (QLabel* label : d->findChildren<QLabel*>()) labels.push_back(label->text().toStdString());
                    auto* list = control<QComboBox>(d, "palette");
                    for (int i = 0; list && i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
                },
                false};
    runOptions(&viewer, startingSettings(), drive);
    ASSERT_TRUE(drive.found);
    for (const char* label : {"Attribute without attributes (0-255):", "Flash period in ms (0 never):", "Palette:"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    EXPECT_EQ(items, (std::vector<std::string>{"[built-in]", "grey <b>tones</b>"}));
}

// Save publishes every option changed and writes them to the file, beside
// what it held; the settings reader reads them back.
TEST_F(QtOptionsDialog, SaveWritesWhatTheSettingsReaderReadsBack) {
    const std::string comment = "; the user's own note\n";
    std::ofstream(config()) << comment << paletteSection("palette_mono", 0x11);
    const Settings start = startingSettings();
    sharedSettings = start;
    QWidget viewer;
    viewer.resize(320, 240);
    viewer.show();
    Drive drive{[](QDialog* d) {
                    type(d, "attribute", "56");
                    type(d, "flash-rate", "100");
                    click(d, "fit-on");
                    click(d, "border-palette");
                    keys(d, "border-palette-colour", {Qt::Key_Up, Qt::Key_Up});
                    click(d, "crisp-zoom");
                    click(d, "multicolour");
                    keys(d, "palette", {Qt::Key_Down});
                },
                true};
    runOptions(&viewer, start, drive);
    ASSERT_TRUE(drive.found);
    Settings expected = start;
    expected.bwattr = 56;
    expected.flashrate = 100;
    expected.fitToWindow = 2;
    expected.border = -16 + 2;
    expected.crispZoom = true;
    expected.multicolorInColor = true;
    setSteppedColours(expected, 0x11);
    setName(expected, "palette_mono");
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(described(previews.back().settings), described(expected)) << "saved: no earlier settings previewed";
    EXPECT_EQ(described(snapshotSettings()), described(expected)) << "what new views start with";
    Settings other = defaultSettings();
    other.zoom = expected.zoom;
    EXPECT_EQ(described(loadSettingsFrom(moduleConfigFiles(), other)), described(expected));
    const std::string text = readText(config());
    EXPECT_EQ(text.find(comment), 0u) << text;
    EXPECT_NE(text.find("[palette_mono]\n0=000000\n"), std::string::npos) << text;
}

// A save that cannot write tells so in a box of its own title; the options
// stay published for the views.
TEST_F(QtOptionsDialog, ASaveThatCannotWriteSaysSo) {
    const std::string notFolder = config() + ".file";
    std::ofstream(notFolder) << "a file, not a folder\n";
    moduleConfigFiles() = ConfigFiles{config(), notFolder + "/Mirel.cfg"};
    sharedSettings = startingSettings();
    const ErrorBoxQt recording = showErrorBoxQt;
    showErrorBoxQt = realBox;
    struct Shown {
        std::string title, text;
    };
    std::vector<Shown> shown;
    std::function<void()> answerBoxes = [&] {
        bool found = false;
        whenUp<QMessageBox>(
            [&](QMessageBox* box) {
                shown.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
                box->accept();
                answerBoxes();
            },
            &found);
    };
    QWidget viewer;
    viewer.resize(320, 240);
    viewer.show();
    Drive drive{[&](QDialog* d) {
                    type(d, "attribute", "56");
                    answerBoxes();
                },
                true};
    runOptions(&viewer, startingSettings(), drive);
    showErrorBoxQt = recording;
    ASSERT_TRUE(drive.found);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Mirel plugin");
    EXPECT_EQ(shown[0].text, std::strerror(ENOTDIR));
    EXPECT_EQ(shown[1].title, "Mirel plugin");
    EXPECT_EQ(shown[1].text, "Error saving settings.");
    EXPECT_EQ(snapshotSettings().bwattr, 56);
    std::remove(notFolder.c_str());
}

// Over the middle of the viewer, which may be one panel of the host's
// window; near a screen edge moved inside the screen's free area as far as
// it must and no further.
TEST_F(QtOptionsDialog, OpensOverTheViewerInsideTheFreeArea) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        int hostX, hostY;    // the host's window, 800 x 600
        int atX, atY;        // the viewer in it, 640 x 480
    } cases[] = {
        {"room all round", area.x() + area.width() / 2 - 400, area.y() + area.height() / 2 - 300, 80, 60},
        {"a panel away from the window's corner", area.x() + area.width() / 2 - 400, area.y() + area.height() / 2 - 300,
         150, 100},
        {"past the right and bottom edges", area.right() - 200, area.bottom() - 150, 0, 0},
        {"past the left and top edges", area.x() - 700, area.y() - 500, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget host;
        host.setGeometry(c.hostX, c.hostY, 800, 600);
        auto* viewer = new QWidget(&host);
        viewer->setGeometry(c.atX, c.atY, 640, 480);
        host.show();
        // Where a window manager keeps the host's window on the screen, the
        // centre is the viewer's wherever it ended up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        Drive drive{[](QDialog*) {}, false};
        runOptions(viewer, startingSettings(), drive);
        ASSERT_TRUE(drive.found);
        const QRect at = drive.geometry;
        ASSERT_LE(at.width(), area.width()) << "the test's screen holds the dialog";
        ASSERT_LE(at.height(), area.height());
        const QPoint origin = viewer->mapToGlobal(QPoint(0, 0));
        const int centredX = origin.x() + (640 - at.width()) / 2, centredY = origin.y() + (480 - at.height()) / 2;
        // The platform may then move it as far as its frame to keep that on the screen.
        const int frameX = at.x() - drive.frame.x(), frameY = at.y() - drive.frame.y();
        EXPECT_NEAR(at.x(), std::clamp(centredX, area.x(), area.x() + area.width() - at.width()), 1 + frameX);
        EXPECT_NEAR(at.y(), std::clamp(centredY, area.y(), area.y() + area.height() - at.height()), 1 + frameY);
        EXPECT_TRUE(area.contains(at)) << "inside the free area";
    }
}

// The host may close the viewer's window while the dialog is up, or while
// its colour picker is: the dialog goes with it, and the earlier settings
// are previewed to no viewer.
TEST_F(QtOptionsDialog, AViewerClosedUnderTheDialog) {
    for (const bool inThePicker : {false, true}) {
        SCOPED_TRACE(inThePicker ? "in the colour picker" : "in the dialog");
        previews.clear();
        sharedSettings = startingSettings();
        auto* host = new QWidget;
        host->resize(800, 600);
        auto* viewer = new QWidget(host);
        viewer->resize(640, 480);
        host->show();
        bool found = false, pickerFound = false;
        whenUp<QDialog>(
            [&](QDialog* dialog) {
                type(dialog, "attribute", "56");
                if (!inThePicker) return delete host;
                whenUp<QColorDialog>([&](QColorDialog*) { delete host; }, &pickerFound);
                click(dialog, "border-colour");
            },
            &found);
        Settings earlier = startingSettings();
        earlier.bwattr = 99;
        showOptionsDialogQt(viewer, earlier, recordPreview);
        ASSERT_TRUE(found);
        EXPECT_EQ(pickerFound, inThePicker);
        ASSERT_GE(previews.size(), 2u);
        EXPECT_EQ(previews.front().viewer, viewer) << "previewed while the viewer was there";
        EXPECT_EQ(previews.back().viewer, nullptr);
        EXPECT_EQ(described(previews.back().settings), described(earlier));
        EXPECT_EQ(described(snapshotSettings()), described(startingSettings())) << "nothing published";
    }
}

// The boxes a failure shows, each text in one box.
TEST_F(QtOptionsDialog, TheBoxesOfAFailure) {
    const struct {
        Status status;
        std::vector<std::string> boxes;
    } cases[] = {
        {statusOk, {}},
        {statusQuietFailure, {}},
        {statusNoMemory, {"Not enough memory"}},
        {reportedFailure("Error encoding PNG"), {"Error encoding PNG"}},
        {osErrorFailure(ENOSPC), {std::strerror(ENOSPC)}},
        {osErrorFailure(EACCES, "Error writing"), {std::strerror(EACCES), "Error writing"}},
    };
    for (const auto& c : cases) {
        boxes.clear();
        showStatusQt(c.status, nullptr);
        EXPECT_EQ(boxes, c.boxes);
    }
    boxes.clear();
}

}  // namespace

int main(int argc, char** argv) {
    // No display is needed; a run under a window manager asks for xcb.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    realBox = showErrorBoxQt;
    showErrorBoxQt = recordBox;
    // Of this process alone: ctest runs the offscreen and the X runs side by side.
    const std::string config = std::string(testing::TempDir()) + "mirel-qt-dialog-" + std::to_string(getpid()) + ".cfg";
    moduleConfigFiles() = ConfigFiles{config, config};
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
