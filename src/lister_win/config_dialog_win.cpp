/*
 * Edits a private copy of the settings in a modal dialog and shows every change in the owning
 * viewer at once. showOptionsDialog builds the object from a settings snapshot; the dialog
 * procedure passes WM_INITDIALOG to initDialog and later messages to handleMessage, which writes
 * into `working` and hands it to previewSettings. Only a dialog that ends with IDOK is published;
 * any other result previews the earlier settings again. Positions in the palette list lead to
 * section names through the offsets gathered while the list was filled, so the two must stay in
 * step.
 */
#include "lister_win/config_dialog.h"

#include <commctrl.h>

#include <cstring>

#include "lister_win/module.h"
#include "settings/config_file.h"
#include "settings/palette.h"
#include "lister_win/settings_preview.h"
#include "settings/settings_store.h"
#include "view/paint_geometry.h"

ChooseColourDialog chooseColourDialog = ChooseColorW;

namespace {

// One signed number carries three choices: below -16 is automatic, -16 up to -1 is treated as a
// palette entry, and zero or more is an RGB colour. Both constants are -16 because the palette
// range starts where automatic ends, so they must move together.
constexpr int32_t BorderAutomaticBelow = -16;  // below: automatic
constexpr int32_t BorderPaletteFirst = -16;    // -16..-9: border colour 0..7
constexpr int TrackbarLast = 7;

const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace

// The owner is set here because initDialog already centres over it and previews in it.
ConfigDialog::ConfigDialog(HWND owner, const Settings& start) : working(start) {
    ownerWindow = owner;
    std::memset(customColours, 0, sizeof customColours);
    std::memset(sectionNames, 0, sizeof sectionNames);
    std::memset(sectionOffsets, 0, sizeof sectionOffsets);
}

// Over the viewer the user is looking at, kept on its monitor.
void ConfigDialog::centreOverOwner() {
    RECT owner, dialog;
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first. If one of the queries fails, the
    // dialog stays where the system placed it.
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(ownerWindow, &owner) || !GetWindowRect(dialogWindow, &dialog) ||
        !GetMonitorInfoW(MonitorFromWindow(ownerWindow, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& area = monitor.rcWork;
    const int32_t x = centredStart(owner.left, owner.right, dialog.right - dialog.left, area.left, area.right);
    const int32_t y = centredStart(owner.top, owner.bottom, dialog.bottom - dialog.top, area.top, area.bottom);
    SetWindowPos(dialogWindow, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The slider's range is set before syncBorderControls sets its position, as a trackbar limits
// positions to its current range. `initialised` comes last, so the notifications caused by filling
// the edits are ignored. If the palette list cannot be filled it stays false, and of the commands
// only Save and Cancel still work.
bool ConfigDialog::initDialog() {
    centreOverOwner();
    // COLORREF keeps red in its lowest byte, so a palette colour 0xAA5500 becomes 0x0055AA for the
    // colour dialog.
    for (int i = 0; i < 16; ++i) customColours[i] = swapRedBlue(working.paletteColours[i]);
    SetDlgItemTextA(dialogWindow, IDC_ABOUT, AboutText);
    SetDlgItemTextW(dialogWindow, IDC_CONFIG_PATH, wide(configPath));
    SendMessageW(control(IDC_BORDER_SLIDER), TBM_SETRANGE, FALSE, MAKELPARAM(0, TrackbarLast));
    // Four digits are enough for the limit of 2000; a larger entry such as 9999 is cut down in
    // readNumber.
    SendMessageW(control(IDC_FLASH_RATE), EM_LIMITTEXT, 4, 0);
    SetDlgItemInt(dialogWindow, IDC_FLASH_RATE, working.flashrate, FALSE);
    SendMessageW(control(IDC_ATTRIBUTE), EM_LIMITTEXT, 3, 0);
    SetDlgItemInt(dialogWindow, IDC_ATTRIBUTE, working.bwattr, FALSE);
    // The cast turns a negative value into a huge one, so a single comparison rejects both ends;
    // no button is checked then. The radio button ids must be consecutive.
    if (static_cast<uint32_t>(working.fitToWindow) <= 3)
        CheckRadioButton(dialogWindow, IDC_FIT_LISTER, IDC_FIT_LARGER, IDC_FIT_LISTER + working.fitToWindow);
    CheckDlgButton(dialogWindow, IDC_CRISP_ZOOM, working.crispZoom ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialogWindow, IDC_MULTICOLOR_COLOR, working.multicolorInColor ? BST_CHECKED : BST_UNCHECKED);
    syncBorderControls();
    if (!fillPaletteList()) return false;
    initialised = true;
    return true;
}

// "[built-in]" and the first fifty palette sections of the configuration
// file, in file order; the current palette selected when its name is listed.
bool ConfigDialog::fillPaletteList() {
    HWND list = control(IDC_PALETTE_LIST);
    if (SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"[built-in]")) < 0) return false;
    // The names arrive one after another, each ended by a null, with one more null after the last.
    // At most 1018 units pass the test below; with more, only the built-in entry is offered.
    const DWORD units = GetPrivateProfileSectionNamesW(reinterpret_cast<wchar_t*>(sectionNames), SectionNameUnits,
                                                       wide(configPath));
    int selected = 0;
    // A list that nearly fills the buffer may have been cut off.
    if (units != 0 && units + 5 < SectionNameUnits && sectionNames[0] != 0) {
        int listed = 0;
        // `at` stands on the first unit of a name, and an empty name ends the list. A five-unit
        // name at 0 puts the next one at 6.
        for (uint32_t at = 0; sectionNames[at] != 0 && listed < ListedPaletteSections;) {
            const char16_t* name = sectionNames + at;
            uint32_t length = 0;
            while (name[length] != 0) ++length;
            if (isPaletteSectionName(name)) {
                // The list shows the name without its first eight units; the stored offset keeps
                // the full name within reach for choosePalette.
                if (SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(name + 8))) < 0) return false;
                sectionOffsets[listed++] = static_cast<uint16_t>(at);
                // The terminating null is compared too, so a name that is only the beginning of
                // the current one does not match. `listed` has already been increased, which makes
                // it the list position, with 0 left for the built-in palette.
                if (std::memcmp(name, working.paletteName, (length + 1) * sizeof(char16_t)) == 0) selected = listed;
            }
            at += length + 1;
        }
    }
    // Selecting by message sends no CBN_SELCHANGE, so `working` keeps its palette even when its
    // name is not listed and the built-in entry appears selected.
    SendMessageW(list, CB_SETCURSEL, selected, 0);
    return true;
}

bool ConfigDialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) {
        if (reinterpret_cast<HWND>(lParam) != control(IDC_BORDER_SLIDER)) return false;
        const WORD code = LOWORD(wParam);
        int position = -1;
        // Only a drag carries the position in the message. The end of any scroll, by key or click
        // as well, asks the control instead; other codes leave -1 and change nothing.
        if (code == SB_THUMBTRACK) position = HIWORD(wParam);
        if (code == SB_ENDSCROLL) position = static_cast<int>(SendMessageW(control(IDC_BORDER_SLIDER), TBM_GETPOS, 0, 0));
        if (position >= 0) {
            // Slider position 3 is stored as -13. Moving the slider therefore also switches the
            // border to the palette choice.
            working.border = (position > TrackbarLast ? TrackbarLast : position) + BorderPaletteFirst;
            syncBorderControls();
        }
        return true;
    }
    if (message != WM_COMMAND) return false;
    const int id = LOWORD(wParam);
    // Save and Cancel end the dialog even when its set-up stopped early: it
    // has no system menu, and the host waits in its modal loop.
    if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialogWindow, id);
        return true;
    }
    // Filling the edits during initDialog notifies too; those change nothing.
    if (!initialised) return false;
    const WORD notification = HIWORD(wParam);
    switch (id) {
    case IDC_BORDER_AUTO:
        working.border = BorderAutomatic;
        syncBorderControls();
        break;
    case IDC_BORDER_PALETTE: {
        // The slider keeps its position while another border choice is in force, so coming back to
        // the palette restores the entry last shown there.
        const LRESULT position = SendMessageW(control(IDC_BORDER_SLIDER), TBM_GETPOS, 0, 0);
        working.border = static_cast<int32_t>(position > TrackbarLast ? TrackbarLast : position) + BorderPaletteFirst;
        syncBorderControls();
        break;
    }
    case IDC_PICK_COLOUR:
        pickColour();
        break;
    case IDC_PALETTE_LIST:
        if (notification == CBN_SELCHANGE) {
            choosePalette();
            previewSettings(ownerWindow, working);
        }
        break;
    case IDC_FLASH_RATE:
        // EN_CHANGE comes with each keystroke, so typing 150 previews 1 and 15 on the way.
        if (notification == EN_CHANGE) readNumber(IDC_FLASH_RATE, 2000, false);
        break;
    case IDC_ATTRIBUTE:
        if (notification == EN_CHANGE) readNumber(IDC_ATTRIBUTE, 255, true);
        break;
    case IDC_FIT_LISTER:
    case IDC_FIT_OFF:
    case IDC_FIT_ON:
    case IDC_FIT_LARGER:
        // This is the reverse of the sum in initDialog, so the order of the ids must follow the
        // stored values.
        working.fitToWindow = id - IDC_FIT_LISTER;
        previewSettings(ownerWindow, working);
        break;
    case IDC_CRISP_ZOOM:
        working.crispZoom = IsDlgButtonChecked(dialogWindow, IDC_CRISP_ZOOM) == BST_CHECKED;
        previewSettings(ownerWindow, working);
        break;
    case IDC_MULTICOLOR_COLOR:
        working.multicolorInColor = IsDlgButtonChecked(dialogWindow, IDC_MULTICOLOR_COLOR) == BST_CHECKED;
        previewSettings(ownerWindow, working);
        break;
    default:  // "Specified:" is checked only by a picked colour
        break;
    }
    return true;
}

// An emptied edit holds no number and changes nothing.
void ConfigDialog::readNumber(int id, uint32_t limit, bool byteField) {
    BOOL isNumber = FALSE;
    uint32_t value = GetDlgItemInt(dialogWindow, id, &isNumber, FALSE);
    if (!isNumber) return;
    // Limiting comes before the narrowing cast: an attribute of 300 becomes 255, where the cast
    // alone would give 44. The text in the edit is not rewritten.
    if (value > limit) value = limit;
    if (byteField)
        working.bwattr = static_cast<uint8_t>(value);
    else
        working.flashrate = value;
    previewSettings(ownerWindow, working);
}

void ConfigDialog::pickColour() {
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = dialogWindow;
    dialog.rgbResult = swapRedBlue(static_cast<uint32_t>(working.border));
    dialog.lpCustColors = customColours;
    // The start colour counts only with CC_RGBINIT, which is left out while the border is
    // automatic or a palette entry and holds no RGB value.
    dialog.Flags = CC_FULLOPEN | CC_SOLIDCOLOR | CC_ANYCOLOR | (working.border >= 0 ? CC_RGBINIT : 0);
    if (!chooseColourDialog(&dialog)) return;
    // The mask keeps 24 bits, so the result is never negative and syncBorderControls takes it for
    // a specified colour.
    working.border = static_cast<int32_t>(swapRedBlue(dialog.rgbResult & 0xFFFFFF));
    syncBorderControls();
}

void ConfigDialog::choosePalette() {
    const LRESULT position = SendMessageW(control(IDC_PALETTE_LIST), CB_GETCURSEL, 0, 0);
    std::memset(working.paletteName, 0, sizeof working.paletteName);
    bool loaded = true;
    // Position 0 is the built-in palette, and CB_ERR, which is -1, is treated the same. Position 1
    // belongs to sectionOffsets[0].
    if (position <= 0) {
        std::memcpy(working.paletteColours, builtInPalette, sizeof working.paletteColours);
    } else {
        const char16_t* name = sectionNames + sectionOffsets[position - 1];
        loaded = readPaletteSection(name, working.paletteColours);
        if (loaded) {
            // Stopping one unit early leaves the last zero from the memset above as the
            // terminator.
            for (int i = 0; i < PaletteNameLength - 1 && name[i] != 0; ++i) working.paletteName[i] = name[i];
        } else {
            // Clears whatever the failed read may have left, so the preview shows no mixture of
            // two palettes.
            std::memset(working.paletteColours, 0, sizeof working.paletteColours);
        }
    }
    ShowWindow(control(IDC_PALETTE_ERROR), loaded ? SW_HIDE : SW_SHOW);
}

// Brings the buttons and slider in line with working.border, then previews. The messages it sends
// raise no click or scroll notification, so handleMessage is not entered again through them.
void ConfigDialog::syncBorderControls() {
    const int32_t border = working.border;
    int button = IDC_BORDER_SPECIFIED;
    if (border < BorderAutomaticBelow) {
        button = IDC_BORDER_AUTO;
    } else if (border < 0) {
        button = IDC_BORDER_PALETTE;
        // A border of -13 puts the slider at 3. A value such as -5 asks for 11, which the trackbar
        // limits to 7, while working.border stays -5.
        SendMessageW(control(IDC_BORDER_SLIDER), TBM_SETPOS, TRUE, border - BorderPaletteFirst);
    }
    CheckRadioButton(dialogWindow, IDC_BORDER_AUTO, IDC_BORDER_SPECIFIED, button);
    previewSettings(ownerWindow, working);
}

void showOptionsDialog(HWND viewer, const Settings& earlier) {
    // The trackbar's class, whatever the host registered.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The object can live on the stack because DialogBoxParamW returns only after the dialog has
    // closed.
    ConfigDialog dialog(viewer, snapshotSettings());
    const INT_PTR result = DialogBoxParamW(moduleInstance, MAKEINTRESOURCEW(ConfigDialog::resource), viewer,
                                           ConfigDialog::dialogProc, reinterpret_cast<LPARAM>(&dialog));
    if (result == IDOK)
        publishSettings(dialog.edited(), true, false, true, true, viewer);
    else
        previewSettings(viewer, earlier);  // Cancel, Escape or a dialog that did not open
}
