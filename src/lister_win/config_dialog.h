#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "lister_win/resource_ids.h"
#include "lister_win/dialog.h"
#include "view/about_text.h"
#include "settings/settings.h"

constexpr int SectionNameUnits = 1024;
constexpr int ListedPaletteSections = 50;

// The options dialog: edits a copy of the module-wide settings and previews
// every change in the owner (a viewer window).
class ConfigDialog : public Dialog<IDD_OPTIONS> {
public:
    ConfigDialog(HWND owner, const Settings& start);

    bool initDialog() override;
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    const Settings& edited() const { return working; }

private:
    void centreOverOwner();
    void syncBorderControls();
    void pickColour();
    void choosePalette();
    bool fillPaletteList();
    void readNumber(int control, uint32_t limit, bool byteField);
    HWND control(int id) const { return GetDlgItem(dialogWindow, id); }

    Settings working;
    COLORREF customColours[16];
    char16_t sectionNames[SectionNameUnits];
    uint16_t sectionOffsets[ListedPaletteSections];
};

// Runs the modal dialog for a viewer window. Save publishes and writes the
// options; anything else gives the window back `earlier`.
void showOptionsDialog(HWND viewer, const Settings& earlier);

// The colour dialog; tests answer it in place of the user.
using ChooseColourDialog = BOOL(WINAPI*)(CHOOSECOLORW* dialog);
extern ChooseColourDialog chooseColourDialog;

