/*
 * Shows a failure's texts in modal boxes, one after another: showStatusGtk takes them from
 * statusTexts and hands each to showErrorBox, a replaceable pointer set to runErrorBox.
 */
#include "lister_gtk/message_box_gtk.h"

#include "foundation/status_texts.h"

namespace {

void runErrorBox(GtkWidget* owner, const char* text) {
    GtkWidget* top = owner ? gtk_widget_get_toplevel(owner) : nullptr;
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    GtkWidget* box = gtk_message_dialog_new(top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, GTK_DIALOG_MODAL,
                                            GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), ErrorBoxCaption);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

}  // namespace

ErrorBox showErrorBox = runErrorBox;

void showStatusGtk(Status status, GtkWidget* owner) {
    const char* texts[2];
    const int count = statusTexts(status, texts);
    for (int i = 0; i < count; ++i) showErrorBox(owner, texts[i]);
}
