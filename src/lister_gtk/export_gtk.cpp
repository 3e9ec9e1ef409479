/*
 * Saves the shown picture to a file or copies it to the clipboard. askExportPath, a replaceable
 * pointer set to the GTK save dialog, yields a path and type in the form writeExportAt takes; that
 * writes the file and shows any failure. copyPictureGtk needs neither and builds its own RGB image
 * from the palette pixels.
 */
#include "lister_gtk/export_gtk.h"

#include <cstring>

#include "lister_gtk/message_box_gtk.h"
#include "view/lister_module_posix.h"

namespace {

// The proposed name, split into the folder and the name the dialog shows.
void proposeIn(GtkFileChooser* chooser, const ViewerState& state) {
    // proposeExportName gets a copy, so the viewer's own file name stays as it is.
    char16_t name[FileNameUnits];
    std::memcpy(name, state.fileName, sizeof name);
    proposeExportName(name);
    // Null when the name is not valid UTF-16; the dialog then opens without a proposal.
    gchar* path = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(name), -1, nullptr, nullptr, nullptr);
    if (!path || path[0] == 0) {
        g_free(path);
        return;
    }
    gchar* folder = g_path_get_dirname(path);
    gchar* base = g_path_get_basename(path);
    gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, base);
    g_free(base);
    g_free(folder);
    g_free(path);
}

GtkFileFilter* filter(const char* name, const char* pattern) {
    // The new filter's reference is floating and the chooser takes it over, so nobody here
    // releases it.
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, name);
    gtk_file_filter_add_pattern(f, pattern);
    return f;
}

bool runSaveDialog(GtkWidget* owner, const ViewerState& state, char* path, size_t capacity, ExportType& type) {
    GtkWidget* top = gtk_widget_get_toplevel(owner);
    GtkWidget* dialog = gtk_file_chooser_dialog_new("Save picture", GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                                    GTK_FILE_CHOOSER_ACTION_SAVE, GTK_STOCK_CANCEL,
                                                    GTK_RESPONSE_CANCEL, GTK_STOCK_SAVE, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    GtkFileFilter* bmp = filter("BMP image (*.bmp)", "*.bmp");
    gtk_file_chooser_add_filter(chooser, bmp);
    gtk_file_chooser_add_filter(chooser, filter("PNG image (*.png)", "*.png"));
    // The record is read before the dialog runs and not afterwards, because the viewer may be gone
    // by then.
    proposeIn(chooser, state);
    bool chosen = false;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        gchar* name = gtk_file_chooser_get_filename(chooser);
        glong units = 0;
        gunichar2* wide = name ? g_utf8_to_utf16(name, -1, nullptr, &units, nullptr) : nullptr;
        // A path that does not fit with its terminator is refused, not cut; the caller sees the
        // same false as for a cancel.
        chosen = wide && std::strlen(name) < capacity;
        if (chosen) {
            std::memcpy(path, name, std::strlen(name) + 1);
            type = exportTypeFor(reinterpret_cast<const char16_t*>(wide), gtk_file_chooser_get_filter(chooser) == bmp ? 1 : 2);
        }
        g_free(wide);
        g_free(name);
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

// Matches g_try_malloc in copyPictureGtk; the pixbuf calls it when its last reference goes.
void freeBlock(guchar* pixels, gpointer) { g_free(pixels); }

}  // namespace

ExportPathAsker askExportPath = runSaveDialog;

bool writeExportAt(GtkWidget* owner, const ViewerState& state, const char* path, ExportType type) {
    const Status result = writeListerExport(state, path, type);
    showStatusGtk(result, owner);
    return !failed(result);
}

bool copyPictureGtk(const ViewerState& state) {
    const size_t count = size_t(state.width) * state.height;
    // Unlike g_malloc, this returns null when memory is short instead of ending the process; it
    // also does so for zero bytes, so an empty picture gives false.
    guchar* rgb = static_cast<guchar*>(g_try_malloc(count * 3));
    if (!rgb) return false;
    for (size_t i = 0; i < count; ++i) {
        // Red sits in bits 16-23: 0xFF8000 becomes the bytes FF 80 00, the order the pixbuf
        // expects.
        const uint32_t colour = state.colours[state.indexPixels[i]];
        rgb[3 * i] = guchar(colour >> 16);
        rgb[3 * i + 1] = guchar(colour >> 8);
        rgb[3 * i + 2] = guchar(colour);
    }
    // The pixbuf uses rgb without copying it, so the block must not be freed here. Rows are
    // packed, width * 3 bytes apart.
    GdkPixbuf* picture = gdk_pixbuf_new_from_data(rgb, GDK_COLORSPACE_RGB, FALSE, 8, int(state.width),
                                                  int(state.height), int(state.width * 3), freeBlock, nullptr);
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), picture);
    g_object_unref(picture);
    return true;
}
