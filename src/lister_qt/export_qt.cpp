/*
 * Saves or copies the picture a viewer shows. For saving, a modal dialog starts from a name
 * derived from the shown file and yields an encoded path and a type; the writing step takes both
 * and shows its Status. Copying needs no dialog: it turns colour indices into a 32-bit image for
 * the clipboard.
 */
#include "lister_qt/export_qt.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>

#include <cstring>

#include "lister_qt/message_box_qt.h"
#include "view/lister_module_posix.h"

namespace {

constexpr const char* BmpFilter = "BMP image (*.bmp)";
constexpr const char* PngFilter = "PNG image (*.png)";

QString proposedName(const ViewerState& state) {
    // A copy, because proposeExportName edits the buffer in place and the record must keep its own
    // name.
    char16_t name[FileNameUnits];
    std::memcpy(name, state.fileName, sizeof name);
    proposeExportName(name);
    return QString::fromUtf16(name);
}

// Over the owner's window, never a child of the viewer: the host may close
// the viewer while the dialog is open.
bool runSaveDialog(QWidget* owner, const ViewerState& state, std::string& path, ExportType& type) {
    QPointer<QFileDialog> dialog = new QFileDialog(owner ? owner->window() : nullptr, "Save picture");
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({BmpFilter, PngFilter});
    const QFileInfo proposed(proposedName(state));
    if (!proposed.fileName().isEmpty()) {
        dialog->setDirectory(proposed.absolutePath());
        dialog->selectFile(proposed.fileName());
    }
    // If the owner's window is destroyed during exec, the dialog goes with it and the QPointer
    // turns null: hence the test before the selection is read, and the delete below then does
    // nothing.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty();
    bool chosen = false;
    if (accepted) {
        const QString name = dialog->selectedFiles().first();
        path = QFile::encodeName(name).toStdString();
        type = exportTypeFor(reinterpret_cast<const char16_t*>(name.utf16()),
                             dialog->selectedNameFilter() == BmpFilter ? 1 : 2);
        chosen = !path.empty();
    }
    delete dialog;
    return chosen;
}

}  // namespace

ExportPathAskerQt askExportPathQt = runSaveDialog;

bool writeExportAtQt(QWidget* owner, const ViewerState& state, const char* path, ExportType type) {
    const Status result = writeListerExport(state, path, type);
    showStatusQt(result, owner);
    return !failed(result);
}

bool copyPictureQt(const ViewerState& state) {
    QImage picture(int(state.width), int(state.height), QImage::Format_RGB32);
    if (picture.isNull()) return false;
    for (uint32_t y = 0; y < state.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(int(y)));
        // Index rows lie width bytes apart without padding: at width 256, row 2 starts at 512. The
        // image's own rows come from scanLine.
        const uint8_t* indices = state.indexPixels + size_t(y) * state.width;
        for (uint32_t x = 0; x < state.width; ++x) row[x] = 0xFF000000u | state.colours[indices[x]];
    }
    QGuiApplication::clipboard()->setImage(picture);
    return true;
}
