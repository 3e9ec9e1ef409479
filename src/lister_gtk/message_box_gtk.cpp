#include "lister_gtk/message_box_gtk.h"

namespace {

void runErrorBox(GtkWidget* owner, const char* text) {
    GtkWidget* top = owner ? gtk_widget_get_toplevel(owner) : nullptr;
    GtkWidget* box = gtk_message_dialog_new(top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, GTK_DIALOG_MODAL,
                                            GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), "Mirel plugin");
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

}  // namespace

ErrorBox showErrorBox = runErrorBox;

void showStatusGtk(Status status, GtkWidget* owner) {
    if (!(status.flags & StatusFailed) || !(status.flags & StatusReport)) return;
    if (status.flags & StatusHasOsError)
        showErrorBox(owner, status.osError == statusNoMemory.osError ? "Not enough memory"
                                                                       : g_strerror(int(status.osError)));
    if (status.message) showErrorBox(owner, status.message);
}
