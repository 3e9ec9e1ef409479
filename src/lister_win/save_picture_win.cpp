/*
 * Asks for an export file name and type, then writes the picture there and passes the outcome to
 * reportStatus. The dialog is called through a pointer, so it can be replaced.
 */
#include "lister_win/save_picture.h"

#include <cstring>

#include "foundation/file_handle.h"
#include "foundation/report_status.h"
#include "view/export_picture.h"

SaveFileDialog saveFileDialog = GetSaveFileNameW;

bool askExportName(HWND window, const ViewerState& state, char16_t (&name)[FileNameUnits], ExportType& type) {
    // Copies the whole array, not just up to the terminator.
    std::memcpy(name, state.fileName, sizeof name);
    proposeExportName(name);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFilter = L"BMP image (*.bmp)\0*.bmp\0PNG image (*.png)\0*.png\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = reinterpret_cast<wchar_t*>(name);
    dialog.nMaxFile = FileNameUnits;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOREADONLYRETURN;
    dialog.lpstrDefExt = L"bmp";  // the dialog takes the chosen filter's instead
    if (!saveFileDialog(&dialog)) return false;
    // On return nFilterIndex holds the user's choice, counted from one: 1 is BMP, 2 is PNG.
    type = exportTypeFor(name, dialog.nFilterIndex);
    return true;
}

void writeExport(HWND window, const ViewerState& state, const char16_t* name, ExportType type) {
    reportStatus(exportToFile(state, type, name, replaceWholeFile), window);
}
