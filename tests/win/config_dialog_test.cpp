/*
 * Drives the options dialog with scripted clicks, key presses and typed text, and checks what it
 * shows, previews, saves and puts back. A timer is set first, then the dialog call blocks in its
 * own message loop; that loop fires the timer, whose callback runs the test's script on the open
 * dialog. Changes come back as messages to a hidden owner window, which keeps a copy of each
 * accepted one in arrival order, so tests count back from the end of that list, where the preview
 * sent by Cancel comes last. The fixture loads settings from a configuration in a temporary folder
 * and afterwards restores the shared state that the tests have in common. The closing tests need
 * no dialog: they compare version texts and check which preview messages the owner window accepts.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "message_box_catcher.h"
#include "plugin_module.h"
#include "screen_builder.h"
#include "lister_win/config_dialog.h"
#include "settings/config_file.h"
#include "lister_win/settings_preview.h"
#include "settings/settings_store.h"
#include "temp_folder.h"

namespace {

// The viewer window's stand-in: records every preview it trusts.
class PreviewRecorder {
public:
    // The class is registered anew for each recorder and not unregistered. From the second time on
    // RegisterClassW fails because the name is taken, and CreateWindowExW uses the class already
    // there.
    PreviewRecorder() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"MirelTestOwner";
        RegisterClassW(&windowClass);
        // Without WS_VISIBLE the window stays hidden; the dialog needs it only as an owner, a
        // place to centre on and a target for messages.
        window_ = CreateWindowExW(0, L"MirelTestOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        // Messages sent during CreateWindowExW arrive before this line, so windowProc must cope
        // with a null pointer here.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~PreviewRecorder() { DestroyWindow(window_); }
    PreviewRecorder(const PreviewRecorder&) = delete;
    PreviewRecorder& operator=(const PreviewRecorder&) = delete;

    HWND window() const { return window_; }
    std::vector<Settings> previews;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<PreviewRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == PreviewMessage && self) {
            // The settings are copied into the list, so a test can look at them after the dialog
            // has gone. A null result means the message was not accepted, and nothing is recorded.
            if (const Settings* settings = receivedPreview(wParam, lParam)) self->previews.push_back(*settings);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_;
};

// Runs the options dialog for `owner` and, once it is up, `script` on it as
// the user; the script ends it with Save or Cancel.
thread_local std::function<void(HWND)>* pendingScript;
// Nonzero only while closeLeftOpenDialog is waiting to fire; runDialog uses it to know whether
// there is a timer to stop.
thread_local UINT_PTR leftOpenTimer;

// A script cut short by a failed assertion, or a dialog that did not end,
// leaves it up: it is cancelled and the test fails now, not when the
// watchdog ends the run.
void CALLBACK closeLeftOpenDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    // A SetTimer timer repeats until killed, so it is stopped before anything else can pump
    // messages and fire it again.
    KillTimer(nullptr, timer);
    leftOpenTimer = 0;
    if (HWND dialog = FindWindowW(L"#32770", L"Plugin options")) {
        ADD_FAILURE() << "the options dialog was still open after its script";
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

// Called from the dialog's own modal loop, which dispatches the WM_TIMER of this thread. It clears
// pendingScript before running the script, and runDialog reads that as the sign that the timer
// fired.
void CALLBACK runScript(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND dialog = FindWindowW(L"#32770", L"Plugin options");
    std::function<void(HWND)>* script = pendingScript;
    pendingScript = nullptr;
    if (!dialog || !script) return;
    (*script)(dialog);
    // Set after the script returns. A script that clicked Save or Cancel has the dialog closing by
    // now, and runDialog stops this timer long before its five seconds are up.
    leftOpenTimer = SetTimer(nullptr, 0, 5000, closeLeftOpenDialog);
}

// Returns when the dialog has ended, so a test can read the variables its script captured straight
// afterwards. pendingScript points at the parameter, which lives as long as this call; the pointer
// is cleared at the end so that it cannot outlast it.
void runDialog(PreviewRecorder& owner, const Settings& earlier, std::function<void(HWND)> script) {
    pendingScript = &script;
    // The timer has to be set before the dialog is opened, because the next call does not return
    // until the dialog is closed.
    SetTimer(nullptr, 0, 10, runScript);
    showOptionsDialog(owner.window(), earlier);
    // Stopped here so that it cannot fire during a later test's dialog and cancel that one.
    if (leftOpenTimer) KillTimer(nullptr, leftOpenTimer);
    leftOpenTimer = 0;
    EXPECT_EQ(pendingScript, nullptr) << "the dialog never came up";
    pendingScript = nullptr;
}

// SendMessageW returns after the button and the dialog have handled the click, so a script can
// check the effect on its next line.
void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Replaces the whole text in one step, so the dialog sees one change for the call and not one for
// each character.
void type(HWND dialog, int id, const wchar_t* text) { SetDlgItemTextW(dialog, id, text); }
// The control's own visibility (the dialog itself may not be shown yet).
bool shown(HWND dialog, int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
std::wstring text(HWND dialog, int id) {
    // Text of 1024 characters or more is cut to 1023 and a terminator.
    wchar_t buffer[1024];
    GetDlgItemTextW(dialog, id, buffer, 1024);
    return buffer;
}
// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
// is sent by hand.
void choosePalette(HWND dialog, int position) {
    HWND list = GetDlgItem(dialog, IDC_PALETTE_LIST);
    SendMessageW(list, CB_SETCURSEL, position, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PALETTE_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}
// TBM_SETPOS moves the thumb without telling the parent; the WM_HSCROLL after it is what makes the
// dialog react, as it would in the middle of a drag.
void dragSlider(HWND dialog, int position) {
    HWND slider = GetDlgItem(dialog, IDC_BORDER_SLIDER);
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), reinterpret_cast<LPARAM>(slider));
}

// The sixteen entries without a section header, which each test puts in front. Entry i is 0x010101
// * (i + 1), so entry 9 is 0A0A0A and entry F is 101010; none is black, which tells this palette
// from the black one shown for a broken section.
const char GreySection[] =
    "0=010101\r\n1=020202\r\n2=030303\r\n3=040404\r\n4=050505\r\n5=060606\r\n6=070707\r\n7=080808\r\n"
    "8=090909\r\n9=0A0A0A\r\nA=0B0B0B\r\nB=0C0C0C\r\nC=0D0D0D\r\nD=0E0E0E\r\nE=0F0F0F\r\nF=101010\r\n";

// The colour dialog, answered by the user.
BOOL WINAPI pickGdiColour332211(CHOOSECOLORW* dialog) {
    // A COLORREF keeps red in the low byte, while the border setting keeps it in the high one, so
    // this pick must arrive in the settings as 0x00112233.
    dialog->rgbResult = 0x00332211;  // red 0x11, green 0x22, blue 0x33
    return TRUE;
}
// FALSE is what ChooseColorW itself returns when the user cancels.
BOOL WINAPI cancelColourDialog(CHOOSECOLORW*) { return FALSE; }

// The module's settings as loaded from a Mirel.cfg in a folder of the test's.
class OptionsDialog : public testing::Test {
protected:
    void SetUp() override { saved_ = snapshotSettings(); }
    // The shared settings and the colour dialog's function pointer outlive a test, so both are put
    // back here, also after a failed assertion.
    void TearDown() override {
        sharedSettings = saved_;
        chooseColourDialog = ChooseColorW;
    }

    // Only the module's path is passed on; no file of that name is created, and the configuration
    // is the Mirel.cfg in the same folder. A failed ASSERT in here leaves this helper but not the
    // test that called it.
    void loadConfig(const std::string& config) {
        writeBytes(temp_.path(L"Mirel.cfg"), std::vector<uint8_t>(config.begin(), config.end()));
        // Starts from the defaults, so that a key missing from the text does not keep a value from
        // an earlier load.
        sharedSettings = defaultSettings();
        const std::wstring module = temp_.path(L"Mirel.wlx64");
        ASSERT_TRUE(initSettingsForModuleName(reinterpret_cast<const char16_t*>(module.c_str()),
                                              static_cast<uint32_t>(module.size())));
    }

    // The window's own settings before the dialog: unlike the shared ones.
    static Settings windowSettings() {
        // The values differ from those the tests load, so a preview shows which settings it came
        // from: a flash rate of 111 is the window's, 500 the module's.
        Settings s = testSettings();
        s.flashrate = 111;
        s.bwattr = 0x45;
        s.border = 0x00ABCDEF;
        s.fitToWindow = 1;
        return s;
    }

    TempFolder temp_;
    // The shared settings as they were before the test, for TearDown.
    Settings saved_;
    PreviewRecorder owner_;
};

// The dialog comes up centred over the viewer, and inside the work area
// when the viewer is near its edge.
TEST_F(OptionsDialog, OpensCentredOverTheViewerInsideTheWorkArea) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The first owner leaves room on its left and top. The second is 100 by 80 pixels with its
    // centre 70 pixels from the right edge and 50 from the bottom, so a dialog wider than 140 and
    // taller than 100 would stick out if merely centred.
    const RECT owners[] = {{work.left + 200, work.top + 150, work.left + 700, work.top + 550},
                           {work.right - 120, work.bottom - 90, work.right - 20, work.bottom - 10}};
    for (const RECT& owner : owners) {
        SetWindowPos(owner_.window(), nullptr, owner.left, owner.top, owner.right - owner.left,
                     owner.bottom - owner.top, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT dialog{};
        runDialog(owner_, windowSettings(), [&](HWND d) {
            GetWindowRect(d, &dialog);
            click(d, IDCANCEL);
        });
        // Tells the two cases apart by the left margin: the first was placed exactly 200 pixels
        // in.
        const bool roomy = owner.left - work.left == 200;
        if (roomy) {
            // The sums are twice the centres, which avoids halves. A difference of 1 is allowed
            // for odd sizes: over an owner from 200 to 700 (sum 900) a dialog 401 wide can only
            // lie at 249 to 650 (899) or 250 to 651 (901).
            EXPECT_LE(std::abs((dialog.left + dialog.right) - (owner.left + owner.right)), 1);
            EXPECT_LE(std::abs((dialog.top + dialog.bottom) - (owner.top + owner.bottom)), 1);
        } else {
            EXPECT_EQ(dialog.right, work.right) << "pushed back inside";
            EXPECT_EQ(dialog.bottom, work.bottom) << "pushed back inside";
        }
    }
}

TEST_F(OptionsDialog, CancelGivesTheWindowItsOwnOptionsBack) {
    loadConfig("[mirel]\r\nflashrate=500\r\nborder=-17\r\n");
    const Settings earlier = windowSettings();
    runDialog(owner_, earlier, [](HWND dialog) { click(dialog, IDCANCEL); });
    // One preview from opening and one from Cancel are the least that must have come.
    ASSERT_GE(owner_.previews.size(), 2u);
    EXPECT_EQ(owner_.previews.front().flashrate, 500u) << "opening previews the module-wide options";
    // Compared byte for byte, so a field the dialog changed and Cancel did not restore would show.
    EXPECT_EQ(std::memcmp(&owner_.previews.back(), &earlier, sizeof earlier), 0);
    EXPECT_EQ(snapshotSettings().flashrate, 500u) << "nothing published";
}

TEST_F(OptionsDialog, EditsPreviewClampedNumbersAndIgnoreEmptiness) {
    loadConfig("[mirel]\r\nflashrate=500\r\nbwattr=7\r\n");
    size_t beforeEmpty = 0;
    std::wstring shownRate;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        type(dialog, IDC_FLASH_RATE, L"9999");
        shownRate = text(dialog, IDC_FLASH_RATE);
        type(dialog, IDC_ATTRIBUTE, L"999");
        beforeEmpty = owner_.previews.size();
        type(dialog, IDC_FLASH_RATE, L"");
        type(dialog, IDC_ATTRIBUTE, L"");
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(shownRate, L"9999");
    // Opening, the rate and the attribute make three, which also keeps the two indexes below in
    // range.
    ASSERT_GE(beforeEmpty, 3u);
    // 9999 is previewed as 2000 and 999 as 255, although the edit control still shows what was
    // typed.
    EXPECT_EQ(owner_.previews[beforeEmpty - 2].flashrate, 2000u);
    EXPECT_EQ(owner_.previews[beforeEmpty - 1].bwattr, 255);
    EXPECT_EQ(owner_.previews.size(), beforeEmpty + 1) << "emptied edits preview nothing; then Cancel";
}

TEST_F(OptionsDialog, BorderControls) {
    loadConfig("[mirel]\r\nborder=-100\r\n");
    // The two Specified flags start at the opposite of what is expected, so the checks cannot pass
    // on values the script never set.
    bool autoCheckedAtStart = false, specifiedAfterClick = true, specifiedAfterPick = false;
    size_t afterSpecified = 0, afterSlider = 0;
    chooseColourDialog = pickGdiColour332211;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        autoCheckedAtStart = checked(dialog, IDC_BORDER_AUTO);
        for (int position = 0; position <= 7; ++position) dragSlider(dialog, position);
        afterSlider = owner_.previews.size();
        click(dialog, IDC_BORDER_AUTO);
        // Holds the number of previews before the click on Specified; a few lines down it becomes
        // the difference, the number that click added.
        afterSpecified = owner_.previews.size();
        click(dialog, IDC_BORDER_SPECIFIED);
        specifiedAfterClick = checked(dialog, IDC_BORDER_SPECIFIED);
        afterSpecified = owner_.previews.size() - afterSpecified;
        click(dialog, IDC_PICK_COLOUR);
        specifiedAfterPick = checked(dialog, IDC_BORDER_SPECIFIED);
        click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(autoCheckedAtStart) << "any border below -16 shows as Auto";
    // The opening preview and eight slider positions.
    ASSERT_GE(afterSlider, 9u);
    for (int position = 0; position <= 7; ++position)
        EXPECT_EQ(owner_.previews[afterSlider - 8 + position].border, position - 16) << position;
    // The list had afterSlider entries before the click on Auto, so this index is the preview that
    // click made. It is -17, not the -100 from the file.
    EXPECT_EQ(owner_.previews[afterSlider].border, -17) << "Auto";
    EXPECT_FALSE(specifiedAfterClick);
    EXPECT_EQ(afterSpecified, 0u) << "Specified: previews nothing";
    EXPECT_TRUE(specifiedAfterPick);
    // Cancel's preview is last, so the picked colour is the one before it.
    EXPECT_EQ(owner_.previews[owner_.previews.size() - 2].border, 0x00112233);
}

TEST_F(OptionsDialog, CancelledColourDialogChangesNothing) {
    loadConfig("[mirel]\r\nborder=-12\r\n");
    chooseColourDialog = cancelColourDialog;
    size_t before = 0, after = 0;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        before = owner_.previews.size();
        click(dialog, IDC_PICK_COLOUR);
        after = owner_.previews.size();
        EXPECT_TRUE(checked(dialog, IDC_BORDER_PALETTE));
        // The palette colours 0 to 7 are stored as -16 to -9, so a border of -12 puts the slider
        // at -12 + 16 = 4.
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_BORDER_SLIDER), TBM_GETPOS, 0, 0), 4);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(after, before);
}

TEST_F(OptionsDialog, BrokenPaletteShowsBlackAndTheErrorUntilBuiltInIsChosen) {
    loadConfig(std::string("[palette_grey]\r\n") + GreySection + "[palette_broken]\r\n0=000000\r\n");
    bool errorShown = false, errorHidden = false;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        // The built-in palette at position 0, then the two sections in file order. The broken one
        // is listed too, though it has one entry of sixteen; the error appears when it is chosen.
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_PALETTE_LIST), CB_GETCOUNT, 0, 0), 3);
        choosePalette(dialog, 1);
        choosePalette(dialog, 2);
        errorShown = shown(dialog, IDC_PALETTE_ERROR);
        choosePalette(dialog, 0);
        errorHidden = !shown(dialog, IDC_PALETTE_ERROR);
        click(dialog, IDCANCEL);
    });
    ASSERT_GE(owner_.previews.size(), 4u);
    // The last four previews are grey, broken, built-in and Cancel's. The pointers into the vector
    // hold because no preview is added after the dialog has ended.
    const Settings* grey = &owner_.previews[owner_.previews.size() - 4];
    const Settings* broken = grey + 1;
    const Settings* builtIn = grey + 2;
    EXPECT_EQ(grey->paletteColours[15], 0x101010u);
    EXPECT_EQ(std::u16string(grey->paletteName), u"palette_grey");
    for (uint32_t colour : broken->paletteColours) EXPECT_EQ(colour, 0u);
    EXPECT_EQ(broken->paletteName[0], 0);
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(std::memcmp(builtIn->paletteColours, builtInPalette, sizeof builtInPalette), 0);
    EXPECT_TRUE(errorHidden);
}

TEST_F(OptionsDialog, FiftyPaletteSectionsInFileOrderWithTheCurrentOneSelected) {
    std::string config = "[mirel]\r\npalette=palette_p50\r\n";
    // Numbered from 1 so that a section's number is also its list position, with the built-in
    // palette at 0. Sixty are written but fifty listed, which gives the 51 entries expected below.
    for (int i = 1; i <= 60; ++i) config += "[palette_p" + std::to_string(i) + "]\r\n" + GreySection;
    loadConfig(config);
    LRESULT count = 0, selected = -1;
    std::wstring first, last;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_PALETTE_LIST);
        count = SendMessageW(list, CB_GETCOUNT, 0, 0);
        selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
        wchar_t name[64];
        SendMessageW(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(name));
        first = name;
        SendMessageW(list, CB_GETLBTEXT, 50, reinterpret_cast<LPARAM>(name));
        last = name;
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(count, 51);
    EXPECT_EQ(selected, 50);
    EXPECT_EQ(first, L"p1");
    EXPECT_EQ(last, L"p50");
}

TEST_F(OptionsDialog, AListOfSectionNamesThatMayBeCutListsOnlyBuiltIn) {
    std::string config;
    // Each name takes 19 or 20 characters, in all 1250 with a terminator for each. The sixty short
    // names and "mirel" in the test before take 717 and are still listed, so the length of the
    // names matters here, not their number.
    for (int i = 0; i < 60; ++i) config += "[palette_" + std::string(10, char('a' + i % 26)) + std::to_string(i) + "]\r\n0=000000\r\n";
    loadConfig(config);
    LRESULT count = 0;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        count = SendMessageW(GetDlgItem(dialog, IDC_PALETTE_LIST), CB_GETCOUNT, 0, 0);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(count, 1);
}

TEST_F(OptionsDialog, ANameDifferingInCapitalsSelectsBuiltInButIsKept) {
    loadConfig(std::string("[mirel]\r\npalette=palette_grey\r\n[palette_grey]\r\n") + GreySection);
    Settings shared = snapshotSettings();
    // The size of the literal includes its terminator, so the name is complete after the copy.
    std::memcpy(shared.paletteName, u"palette_Grey", sizeof u"palette_Grey");
    mergeIntoShared(shared, true, false);
    LRESULT selected = -1;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        selected = SendMessageW(GetDlgItem(dialog, IDC_PALETTE_LIST), CB_GETCURSEL, 0, 0);
        click(dialog, IDOK);
    });
    // The list matches names with regard to capitals, so no entry fits and position 0 is selected.
    // Save must still keep the name, since the user did not touch the list.
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(std::u16string(snapshotSettings().paletteName), u"palette_Grey");
}

TEST_F(OptionsDialog, SaveWithUnchangedControlsWritesAllEightKeys) {
    loadConfig("[other]\r\nx=1\r\n");
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        click(dialog, IDC_FIT_ON);
        click(dialog, IDOK);
    });
    const wchar_t* keys[] = {L"bwattr", L"flashrate", L"fitToWindow", L"filterSmooth",
                             L"filterZoom", L"zoom", L"border", L"palette"};
    for (const wchar_t* key : keys) {
        wchar_t value[64];
        // The default tells a missing key from one that was written with an empty value; an empty
        // value passes.
        GetPrivateProfileStringW(L"mirel", key, L"<missing>", value, 64, temp_.path(L"Mirel.cfg").c_str());
        EXPECT_STRNE(value, L"<missing>") << key;
    }
    EXPECT_EQ(snapshotSettings().fitToWindow, 2);
    EXPECT_EQ(owner_.previews.back().fitToWindow, 2);
}

// Each box changes its own option and nothing else, in the preview and in
// what Save publishes.
TEST_F(OptionsDialog, EachBoxAloneChangesOnlyItsOwnOption) {
    // Each round loads the configuration again, because the Save of the round before changed the
    // shared settings.
    for (int box : {IDC_MULTICOLOR_COLOR, IDC_CRISP_ZOOM}) {
        loadConfig("[mirel]\r\nbwattr=69\r\nflashrate=555\r\nborder=-12\r\nfitToWindow=3\r\n");
        const Settings start = snapshotSettings();  // what the dialog edits
        runDialog(owner_, windowSettings(), [&](HWND dialog) {
            click(dialog, box);
            click(dialog, IDOK);
        });
        ASSERT_FALSE(owner_.previews.empty());
        for (const Settings& got : {owner_.previews.back(), snapshotSettings()}) {
            // The clicked box must have flipped its own option, while the other box's option must
            // equal the start value.
            EXPECT_EQ(got.multicolorInColor, box == IDC_MULTICOLOR_COLOR ? !start.multicolorInColor : start.multicolorInColor)
                << box;
            EXPECT_EQ(got.crispZoom, box == IDC_CRISP_ZOOM ? !start.crispZoom : start.crispZoom) << box;
            EXPECT_EQ(got.fitToWindow, start.fitToWindow) << box;
            EXPECT_EQ(got.bwattr, start.bwattr) << box;
            EXPECT_EQ(got.flashrate, start.flashrate) << box;
            EXPECT_EQ(got.border, start.border) << box;
            EXPECT_EQ(std::vector<uint32_t>(got.paletteColours, got.paletteColours + 16),
                      std::vector<uint32_t>(start.paletteColours, start.paletteColours + 16))
                << box;
        }
        // Emptied so that the next round's check for previews cannot be met by this round's.
        owner_.previews.clear();
    }
}

TEST_F(OptionsDialog, AFailedSaveIsShownOwnedByTheViewerWindow) {
    loadConfig("");
    DeleteFileW(temp_.path(L"Mirel.cfg").c_str());
    // A folder under the configuration's name makes the write fail. The file that loadConfig wrote
    // has to be deleted first, as the two cannot share the name.
    ASSERT_TRUE(CreateDirectoryW(temp_.path(L"Mirel.cfg").c_str(), nullptr));  // no file can be written there
    std::vector<CaughtBox> boxes;
    {
        MessageBoxCatcher catcher(boxes);
        runDialog(owner_, windowSettings(), [](HWND dialog) { click(dialog, IDOK); });
    }
    // Removed before the assertions, since a failed ASSERT would leave the test early.
    RemoveDirectoryW(temp_.path(L"Mirel.cfg").c_str());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, L"Error saving settings.");
    EXPECT_EQ(boxes.back().owner, owner_.window());
}

// The slider reached by keyboard or a click (both end with SB_ENDSCROLL),
// and "Palette color:" taking the colour the slider is at.
TEST_F(OptionsDialog, SliderByKeyboardOrClickAndThePaletteColourButton) {
    loadConfig("[mirel]\r\nborder=-100\r\n");
    std::vector<int32_t> borders;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        HWND slider = GetDlgItem(dialog, IDC_BORDER_SLIDER);
        // At 5 the border would be 5 - 16 = -11, but no preview comes until the button below is
        // clicked.
        SendMessageW(slider, TBM_SETPOS, TRUE, 5);  // tells no one
        click(dialog, IDC_BORDER_PALETTE);
        borders.push_back(owner_.previews.back().border);
        // One step to the right takes the slider from 5 to 6, hence -10.
        SendMessageW(slider, WM_KEYDOWN, VK_RIGHT, 0);
        SendMessageW(slider, WM_KEYUP, VK_RIGHT, 0);
        borders.push_back(owner_.previews.back().border);
        SendMessageW(slider, TBM_SETPOS, TRUE, 2);
        // The message carries position 0 while the slider is at 2. The expected -14 shows that the
        // dialog asks the slider; the number in the message would have given -16.
        SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(slider));
        borders.push_back(owner_.previews.back().border);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(borders, (std::vector<int32_t>{-11, -10, -14}));
}

TEST_F(OptionsDialog, TheFitOptionIsCheckedOnOpening) {
    for (int fit = 0; fit <= 3; ++fit) {
        loadConfig("[mirel]\r\nfitToWindow=" + std::to_string(fit) + "\r\n");
        std::vector<bool> marks;
        runDialog(owner_, windowSettings(), [&](HWND dialog) {
            // Relies on the four fit buttons having consecutive ids in the order of the option's
            // values 0 to 3, so that marks[fit] belongs to fitToWindow=fit.
            for (int id = IDC_FIT_LISTER; id <= IDC_FIT_LARGER; ++id) marks.push_back(checked(dialog, id));
            click(dialog, IDCANCEL);
        });
        std::vector<bool> want(4, false);
        want[fit] = true;
        EXPECT_EQ(marks, want) << "fitToWindow=" << fit;
    }
}

CHOOSECOLORW seenColourDialog;
BOOL WINAPI recordColourDialog(CHOOSECOLORW* dialog) {
    // Copies the structure as the dialog filled it in, before any choice, so the test can read the
    // flags and the starting colour later.
    seenColourDialog = *dialog;
    return FALSE;
}

// The colour dialog opens at the border colour when one is specified (a
// COLORREF: red in the low byte), and at its own choice otherwise.
TEST_F(OptionsDialog, TheColourDialogOpensAtTheSpecifiedColour) {
    chooseColourDialog = recordColourDialog;
    struct Case {
        const char* border;
        // Zero is a specified colour, black, and must be handed over like any other; the negative
        // values stand for Auto and for a palette colour, and give no starting colour.
        bool atColour;
    } cases[] = {{"1122867", true}, {"0", true}, {"-17", false}, {"-12", false}};  // 1122867 = 0x112233
    for (const Case& c : cases) {
        loadConfig(std::string("[mirel]\r\nborder=") + c.border + "\r\n");
        // Cleared so that a case in which the colour dialog is not opened cannot pass on what the
        // last one left.
        seenColourDialog = {};
        runDialog(owner_, windowSettings(), [](HWND dialog) {
            click(dialog, IDC_PICK_COLOUR);
            click(dialog, IDCANCEL);
        });
        EXPECT_EQ((seenColourDialog.Flags & CC_RGBINIT) != 0, c.atColour) << c.border;
        if (c.atColour) {
            // Only the black case begins with '0'. The other expects 0x112233 with red and blue
            // exchanged.
            EXPECT_EQ(seenColourDialog.rgbResult, c.border[0] == '0' ? 0u : 0x00332211u) << c.border;
        }
    }
}

// A keyboard user: Tab reaches each radio group and the arrow keys move
// within it; they choose the fit at once, and Space chooses a border button
// (those are set by the dialog, not by themselves).
TEST_F(OptionsDialog, TabReachesTheRadioGroupsAndArrowKeysChooseInThem) {
    loadConfig("[mirel]\r\nborder=-100\r\nfitToWindow=0\r\n");
    std::vector<int> focused;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        // Passes each key through IsDialogMessageW, as a dialog's own loop does, since that is
        // where Tab and the arrows move the focus. The focus is asked for again before the key-up,
        // which may therefore go to another control than the key-down.
        auto press = [&](WPARAM key) {
            for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
                MSG keyMessage{GetFocus(), message, key, 0};
                if (!IsDialogMessageW(dialog, &keyMessage)) DispatchMessageW(&keyMessage);
            }
            focused.push_back(GetDlgCtrlID(GetFocus()));
        };
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        // Seven keys give the first seven ids expected below. Space falls on the palette button;
        // the arrows afterwards pass Specified and Auto without choosing them, so the border keeps
        // the value Space gave it.
        for (WPARAM key : {VK_TAB, VK_DOWN, VK_SPACE, VK_DOWN, VK_DOWN, VK_DOWN, VK_TAB}) press(key);
        SetFocus(GetDlgItem(dialog, IDC_ATTRIBUTE));
        // Here the arrows do choose: up from the first button wraps to the last, fit 3, then up to
        // 2 and down to 3 again, which is the value checked at the end.
        for (WPARAM key : {VK_TAB, VK_UP, VK_UP, VK_DOWN, VK_TAB, VK_SPACE, VK_TAB, VK_SPACE, VK_TAB}) press(key);
        click(dialog, IDCANCEL);
    });
    // Each group wraps around within itself, never into the next control.
    EXPECT_EQ(focused, (std::vector<int>{IDC_BORDER_AUTO, IDC_BORDER_PALETTE, IDC_BORDER_PALETTE, IDC_BORDER_SPECIFIED,
                                         IDC_BORDER_AUTO, IDC_BORDER_PALETTE, IDC_BORDER_SLIDER, IDC_FIT_LISTER,
                                         IDC_FIT_LARGER, IDC_FIT_ON, IDC_FIT_LARGER, IDC_CRISP_ZOOM, IDC_CRISP_ZOOM,
                                         IDC_MULTICOLOR_COLOR, IDC_MULTICOLOR_COLOR, IDOK}));
    ASSERT_GE(owner_.previews.size(), 2u);
    const Settings& chosen = owner_.previews[owner_.previews.size() - 2];  // the last before Cancel
    EXPECT_EQ(chosen.border, -16) << "the palette colour the slider is at";
    EXPECT_EQ(chosen.fitToWindow, 3);
    EXPECT_TRUE(chosen.crispZoom) << "Space on the crisp zoom box";
    EXPECT_TRUE(chosen.multicolorInColor) << "Space on the multicolour box";
}

// A palette list that refuses its entries (as it may for lack of memory)
// stops the dialog's set-up early.
WNDPROC listProc;
// Replaces the list's window procedure; messages other than CB_ADDSTRING go on to the procedure
// saved in listProc.
LRESULT CALLBACK refusingList(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CB_ADDSTRING) return CB_ERR;
    return CallWindowProcW(listProc, window, message, wParam, lParam);
}
// A WH_CALLWNDPROC hook sees a sent message before the window does. At WM_INITDIALOG the controls
// exist but the dialog has not filled them yet, so the list can be replaced in time.
LRESULT CALLBACK refuseListEntries(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        HWND list = GetDlgItem(call->hwnd, IDC_PALETTE_LIST);
        // A dialog without a palette list is left alone.
        if (list)
            listProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(refusingList)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND stuckDialog;
bool wasStuck;
// Ends the dialog directly, without its own command handling, so the test goes on even if that
// handling does nothing.
void CALLBACK endStuckDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    wasStuck = true;
    EndDialog(stuckDialog, IDCANCEL);
}

TEST_F(OptionsDialog, SaveCancelAndEscapeEndADialogWhoseSetUpStoppedEarly) {
    loadConfig("[mirel]\r\nflashrate=500\r\n");
    // Limited to this thread, which is the one the dialog runs on; a procedure in the same process
    // needs no module handle.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, refuseListEntries, nullptr, GetCurrentThreadId());
    for (WPARAM ending : {WPARAM(IDOK), WPARAM(IDCANCEL), WPARAM(VK_ESCAPE)}) {
        wasStuck = false;
        LRESULT listed = -1;
        UINT_PTR rescue = 0;
        runDialog(owner_, windowSettings(), [&](HWND dialog) {
            listed = SendMessageW(GetDlgItem(dialog, IDC_PALETTE_LIST), CB_GETCOUNT, 0, 0);
            stuckDialog = dialog;
            // One second, well before the five of closeLeftOpenDialog, so a dialog that does not
            // end is noted in wasStuck first.
            rescue = SetTimer(nullptr, 0, 1000, endStuckDialog);
            if (ending == VK_ESCAPE) {
                // IsDialogMessageW turns Escape into the IDCANCEL command, as it does for a real
                // key press in a dialog.
                MSG message{GetDlgItem(dialog, IDC_FLASH_RATE), WM_KEYDOWN, VK_ESCAPE, 0};
                IsDialogMessageW(dialog, &message);
            } else {
                click(dialog, static_cast<int>(ending));
            }
        });
        // The timer has its own id and may still be running when the dialog ended as it should;
        // left alone it would act on a window that is gone.
        KillTimer(nullptr, rescue);
        EXPECT_EQ(listed, 0) << "the set-up stopped at the list";
        EXPECT_FALSE(wasStuck) << "ending " << ending;
    }
    UnhookWindowsHookEx(hook);
}

// The dialog as the user sees it, for a person to look at: written as a BMP
// beside the test program (tools/test.sh turns it into a PNG).
bool writeScreenshot(HWND window, const std::wstring& path) {
    RECT r;
    GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height makes the rows run from bottom to top, the order a BMP file stores them
    // in, so the bits can be written out as they are.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // RDW_UPDATENOW paints the window and its children before the call returns, so the copy does
    // not catch a half-drawn dialog.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // Copies from the screen and not from the window, so the dialog has to be visible and on top;
    // the test sees to that before calling.
    const bool printed = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, previous);
    // Rows are padded to a multiple of four bytes: a width of 401 takes 1203 bytes, rounded up to
    // 1204.
    const DWORD rowBytes = (width * 3 + 3) & ~3u, imageBytes = rowBytes * height;
    BITMAPFILEHEADER file{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageBytes), 0, 0,
                          DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&file), reinterpret_cast<uint8_t*>(&file) + sizeof file);
    bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&info.bmiHeader),
                 reinterpret_cast<uint8_t*>(&info.bmiHeader) + sizeof info.bmiHeader);
    // The pixels belong to the bitmap and go with it, so they are copied before DeleteObject.
    bytes.insert(bytes.end(), static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + imageBytes);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!printed) return false;
    writeBytes(path, bytes);
    return true;
}

TEST_F(OptionsDialog, AboutTextAndAScreenshotOfTheDialog) {
    loadConfig(std::string("[mirel]\r\npalette=palette_grey\r\n[palette_grey]\r\n") + GreySection);
    std::wstring about;
    LONG aboutStyle = 0;
    bool written = false;
    wchar_t program[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH);
    while (n > 0 && program[n - 1] != L'\\') --n;
    // The loop above stopped just after the last backslash, so the first n characters are the
    // program's folder with its separator.
    const std::wstring shot = std::wstring(program, n) + L"options-dialog.bmp";
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        about = text(dialog, IDC_ABOUT);
        aboutStyle = GetWindowLongW(GetDlgItem(dialog, IDC_ABOUT), GWL_STYLE);
        ShowWindow(dialog, SW_SHOW);
        SetWindowPos(dialog, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
        written = writeScreenshot(dialog, shot);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(about, widen(AboutText));
    EXPECT_NE(about.find(L"Mirel "), std::wstring::npos);
    EXPECT_TRUE(aboutStyle & SS_NOPREFIX) << "ampersands show literally";
    EXPECT_TRUE(written);
}

// The sample shipped in the release zip: both its palettes listed and loading.
TEST_F(OptionsDialog, TheSampleConfigurationsPalettesAreListedAndLoad) {
    const std::vector<uint8_t> sample = readBytes(MIREL_SAMPLE_CONFIG);
    ASSERT_FALSE(sample.empty());
    loadConfig(std::string(sample.begin(), sample.end()));
    std::vector<std::wstring> names;
    bool errorShown = false;
    runDialog(owner_, windowSettings(), [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_PALETTE_LIST);
        // Starts at 1 to pass over the built-in palette. Choosing each entry makes one preview, so
        // with two sections the last three are soft, grey and Cancel's.
        for (int i = 1; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
            wchar_t name[64];
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
            names.push_back(name);
            choosePalette(dialog, i);
            // Kept once set, so an error on the first palette is not hidden by a good second one.
            errorShown = errorShown || shown(dialog, IDC_PALETTE_ERROR);
        }
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"soft", L"grey"}));
    EXPECT_FALSE(errorShown);
    ASSERT_GE(owner_.previews.size(), 3u);
    const Settings& soft = owner_.previews[owner_.previews.size() - 3];
    const Settings& grey = owner_.previews[owner_.previews.size() - 2];
    EXPECT_EQ(soft.paletteColours[1], 0x2030A0u);
    EXPECT_EQ(std::u16string(soft.paletteName), u"palette_soft");
    EXPECT_EQ(grey.paletteColours[15], 0xF0F0F0u);
}

// The version the about text names is the one in the module's version resource.
TEST(Version, TheModuleCarriesTheAboutTextsVersion) {
    const std::wstring module = moduleBesideProgram(MIREL_MODULE_NAME);
    auto value = [&](const wchar_t* name) { return versionValue(module, name); };
    const std::wstring version = value(L"ProductVersion");
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(value(L"FileVersion"), version);
    EXPECT_EQ(value(L"ProductName"), L"Mirel");
    EXPECT_EQ(value(L"FileDescription"), L"ZX Spectrum screen viewer for the Lister");
    EXPECT_EQ(value(L"OriginalFilename"), MIREL_MODULE_NAME);
    // rfind with position 0 can match only at the start. The newline after the version rules out a
    // longer number that merely begins with it, as 1.25 does with 1.2.
    EXPECT_EQ(widen(AboutText).rfind(L"Mirel " + version + L"\n", 0), 0u) << "the about text starts with the version";
}

// Another thread (or process) sending or posting WM_APP with an address of
// its choosing must not make the window read it.
TEST(SettingsPreview, OnlyTheThreadsOwnPreviewIsTrusted) {
    PreviewRecorder owner;
    Settings settings = testSettings();
    previewSettings(owner.window(), settings);
    ASSERT_EQ(owner.previews.size(), 1u);
    // Widened to 64 bits so that the shift by 32 is also valid in a 32-bit build, where the upper
    // half is then zero.
    const uint64_t address = reinterpret_cast<uintptr_t>(&settings);
    // The address is that of real, readable settings, and even the thread is the right one; the
    // message must be refused because it was not sent through previewSettings.
    SendMessageW(owner.window(), PreviewMessage, WPARAM(address & 0xFFFFFFFF), LPARAM(address >> 32));
    PostMessageW(owner.window(), PreviewMessage, WPARAM(address & 0xFFFFFFFF), LPARAM(address >> 32));
    MSG message;
    while (PeekMessageW(&message, owner.window(), 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    // A send from another thread waits until this one handles messages. Joining the thread here
    // would block both, so it is detached and the loop below does the handling.
    std::thread([&] {
        SendMessageW(owner.window(), PreviewMessage, WPARAM(address & 0xFFFFFFFF), LPARAM(address >> 32));
    }).detach();
    // Fifty rounds of at least 2 ms give the other thread about a tenth of a second to start and
    // have its message delivered.
    for (int i = 0; i < 50; ++i) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(2);
    }
    // Still only the preview made by previewSettings; the sent, the posted and the other thread's
    // message added none.
    EXPECT_EQ(owner.previews.size(), 1u);
}

}  // namespace
