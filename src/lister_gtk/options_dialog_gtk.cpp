/*
 * Edits a copy of the settings in a modal dialog and shows each change in the viewer as it is
 * made. The controls are filled from that copy; their handlers write it back and hand it to the
 * preview callback, which stays silent until set-up is over. Every signal carries the address of
 * one OptionsDialog on the stack of showOptionsDialogGtk, so the dialog has to be destroyed before
 * that function returns. Save publishes the copy, and any other way out previews the earlier
 * settings again. The dialog is placed over the viewer by hand, within the space that panels leave
 * free on its monitor.
 */
#include "lister_gtk/options_dialog_gtk.h"

#include <cstring>
#include <string>
#include <vector>

#include "lister_gtk/message_box_gtk.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"
#include "view/about_text.h"
#include "view/options_form.h"
#include "view/paint_geometry.h"

namespace {

// The dialog's controls and the settings they edit.
struct OptionsDialog {
    // The widget that gets the previews, and over whose middle the dialog is placed.
    GtkWidget* viewer;
    SettingsPreview preview;
    // The handlers write only here; the shared settings stay as they were until Save publishes
    // this copy.
    Settings working;
    // In the order of the palette list, whose entry 0 is the built-in palette: entry 3 of the list
    // is palettes[2].
    std::vector<std::u16string> palettes;
    GtkWidget *attribute, *flashRate, *borderAuto, *borderPalette, *borderEntry, *borderSpecified, *borderColour;
    GtkWidget* fit[4];
    GtkWidget *crisp, *multicolour, *palette, *paletteError;
    bool ready;  // set-up fills the controls, which notify: those change nothing
};

// Handlers store their values first and then come here, so the preview gets the settings as a
// whole, not just the one that changed.
void show(OptionsDialog& d) {
    if (d.ready) d.preview(d.viewer, d.working);
}

// Reads all the border controls, whichever of them notified. Picking another radio button notifies
// twice, for the one going off and the one coming on, and both calls arrive at the same setting.
void readBorder(OptionsDialog& d) {
    const BorderChoice choice = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.borderAuto))      ? BorderChoice::automatic
                                : gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.borderPalette)) ? BorderChoice::palette
                                                                                                   : BorderChoice::specified;
    GdkColor c;
    gtk_color_button_get_color(GTK_COLOR_BUTTON(d.borderColour), &c);
    // GdkColor has 16 bits a channel; the high byte of each goes into 0xRRGGBB. Red 0xFFFF, green
    // 0x8080 and blue 0 give 0xFF8000.
    d.working.border = borderSetting(choice, gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(d.borderEntry)),
                                     uint32_t((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8)));
    show(d);
}

// Serves the radio buttons, the spin button and the colour button alike: their signals all pass
// just the widget and the data.
void onBorder(GtkWidget*, gpointer data) { readBorder(*static_cast<OptionsDialog*>(data)); }

void onNumbers(GtkWidget*, gpointer data) {
    OptionsDialog& d = *static_cast<OptionsDialog*>(data);
    // The cast keeps the low 8 bits only, so the range given to this spin button has to stay
    // within 0 to 255.
    d.working.bwattr = uint8_t(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(d.attribute)));
    d.working.flashrate = uint32_t(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(d.flashRate)));
    show(d);
}

void onChecks(GtkWidget*, gpointer data) {
    OptionsDialog& d = *static_cast<OptionsDialog*>(data);
    // The buttons form one radio group, and the index of the active one is the setting's value.
    for (int i = 0; i < 4; ++i)
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.fit[i]))) d.working.fitToWindow = i;
    d.working.crispZoom = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.crisp));
    d.working.multicolorInColor = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.multicolour));
    show(d);
}

// "[built-in]" or a palette section of the file; one that cannot be read
// leaves the picture black and says so.
void onPalette(GtkWidget*, gpointer data) {
    OptionsDialog& d = *static_cast<OptionsDialog*>(data);
    const bool loaded =
        choosePalette(d.working, moduleConfigFiles(), d.palettes, gtk_combo_box_get_active(GTK_COMBO_BOX(d.palette)));
    // Set on every choice, so a palette that loads also takes away the message left by one that
    // did not.
    gtk_widget_set_visible(d.paletteError, !loaded);
    show(d);
}

// The value is set before the handler is connected: onNumbers reads both spin buttons, and the
// second does not exist yet while the first is being made.
GtkWidget* spin(const char* name, double most, double value, OptionsDialog& d) {
    GtkWidget* s = gtk_spin_button_new_with_range(0, most, 1);
    gtk_widget_set_name(s, name);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(s), value);
    g_signal_connect(s, "value-changed", G_CALLBACK(onNumbers), &d);
    return s;
}

GtkWidget* labelled(const char* text, GtkWidget* control) {
    GtkWidget* row = gtk_hbox_new(FALSE, 6);
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new(text), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), control, FALSE, FALSE, 0);
    return row;
}

// The state is set before the handler is connected, so a button does not report its own first
// state. In a radio group that is not the whole story: turning one button on turns off an earlier
// one, whose handler is already connected and runs.
GtkWidget* toggle(GtkWidget* button, const char* name, bool on, GCallback changed, OptionsDialog& d) {
    gtk_widget_set_name(button, name);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), on);
    g_signal_connect(button, "toggled", changed, &d);
    return button;
}

GtkWidget* borderControls(OptionsDialog& d) {
    // Taken once, before any control exists: a handler that runs while the radio buttons are set
    // writes d.working.border, and the controls below must still show the setting the dialog was
    // opened with.
    const int32_t border = d.working.border;
    const BorderChoice choice = borderChoice(border);
    GtkWidget* box = gtk_vbox_new(FALSE, 2);
    // Made first: setting a radio button below toggles another, whose
    // handler reads this button's colour.
    const uint32_t colour = borderColour(border);
    // Times 257 repeats the byte in both halves of the 16-bit channel: 0x80 becomes 0x8080 and
    // 0xFF becomes 0xFFFF. The shift by 8 in readBorder gives back the same byte, so a colour left
    // alone does not drift. The leading 0 is the pixel field, which the button does not need.
    GdkColor c{0, guint16(((colour >> 16) & 0xFF) * 257), guint16(((colour >> 8) & 0xFF) * 257), guint16((colour & 0xFF) * 257)};
    d.borderColour = gtk_color_button_new_with_color(&c);
    gtk_widget_set_name(d.borderColour, "border-colour");
    g_signal_connect(d.borderColour, "color-set", G_CALLBACK(onBorder), &d);
    // The first button of a radio group starts active and cannot be turned off by itself. With
    // another choice stored it stays on until that choice's button is turned on below, and reports
    // the change then.
    d.borderAuto = toggle(gtk_radio_button_new_with_label(nullptr, BorderAutomaticCaption), "border-auto",
                          choice == BorderChoice::automatic, G_CALLBACK(onBorder), d);
    // Stored in d before it is set: turning it on runs the handler of the automatic button, which
    // looks at d.borderPalette to tell a palette colour from a specified one.
    d.borderPalette = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(d.borderAuto), BorderPaletteCaption);
    toggle(d.borderPalette, "border-palette", choice == BorderChoice::palette, G_CALLBACK(onBorder), d);
    d.borderEntry = gtk_spin_button_new_with_range(0, BorderPaletteMost, 1);
    gtk_widget_set_name(d.borderEntry, "border-palette-colour");
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(d.borderEntry), borderPaletteEntry(border));
    g_signal_connect(d.borderEntry, "value-changed", G_CALLBACK(onBorder), &d);
    d.borderSpecified = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(d.borderAuto), BorderSpecifiedCaption);
    toggle(d.borderSpecified, "border-specified", choice == BorderChoice::specified, G_CALLBACK(onBorder), d);
    gtk_box_pack_start(GTK_BOX(box), d.borderAuto, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), labelled("", d.borderPalette), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), labelled("", d.borderEntry), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), labelled("", d.borderSpecified), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), labelled("", d.borderColour), FALSE, FALSE, 0);
    return box;
}

GtkWidget* paletteControls(OptionsDialog& d) {
    d.palette = gtk_combo_box_new_text();
    gtk_widget_set_name(d.palette, "palette");
    gtk_combo_box_append_text(GTK_COMBO_BOX(d.palette), BuiltInPaletteCaption);
    for (const std::u16string& name : d.palettes) {
        const std::u16string listed = paletteListed(name);
        // Length -1 reads up to the terminating zero. The result is null for text that is not
        // valid UTF-16, such as half a surrogate pair; an empty entry is then added all the same,
        // because leaving it out would shift the later entries against d.palettes.
        gchar* text = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(listed.c_str()), -1, nullptr, nullptr, nullptr);
        gtk_combo_box_append_text(GTK_COMBO_BOX(d.palette), text ? text : "");
        g_free(text);
    }
    // Chosen before the handler is connected, so opening the dialog does not load the palette
    // again.
    gtk_combo_box_set_active(GTK_COMBO_BOX(d.palette), chosenPaletteEntry(d.palettes, d.working.paletteName));
    g_signal_connect(d.palette, "changed", G_CALLBACK(onPalette), &d);
    d.paletteError = gtk_label_new(PaletteErrorText);
    gtk_widget_set_name(d.paletteError, "palette-error");
    // Keeps the message hidden through the gtk_widget_show_all in build; onPalette shows it when a
    // palette cannot be read.
    gtk_widget_set_no_show_all(d.paletteError, TRUE);
    GtkWidget* box = gtk_vbox_new(FALSE, 2);
    gtk_box_pack_start(GTK_BOX(box), labelled(PaletteCaption, d.palette), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), d.paletteError, FALSE, FALSE, 0);
    return box;
}

// Button i stands for the value i of fitToWindow, and all join the group of button 0, which
// therefore has to be made first.
GtkWidget* fitControls(OptionsDialog& d) {
    GtkWidget* box = gtk_vbox_new(FALSE, 2);
    for (int i = 0; i < 4; ++i) {
        d.fit[i] = i == 0 ? gtk_radio_button_new_with_label(nullptr, FitCaptions[i])
                          : gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(d.fit[0]), FitCaptions[i]);
        toggle(d.fit[i], FitControlNames[i], d.working.fitToWindow == i, G_CALLBACK(onChecks), d);
        gtk_box_pack_start(GTK_BOX(box), d.fit[i], FALSE, FALSE, 0);
    }
    return box;
}

GtkWidget* framed(const char* title, GtkWidget* inside) {
    GtkWidget* frame = gtk_frame_new(title);
    // The margin goes on the content, inside the frame's line, so the content must itself be a
    // container.
    gtk_container_set_border_width(GTK_CONTAINER(inside), 6);
    gtk_container_add(GTK_CONTAINER(frame), inside);
    return frame;
}

GtkWidget* build(OptionsDialog& d) {
    // For a widget that is in no window this gives its topmost ancestor, which need not be a
    // window; the dialog then has no parent window.
    GtkWidget* top = gtk_widget_get_toplevel(d.viewer);
    GtkWidget* dialog = gtk_dialog_new_with_buttons(OptionsTitle, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                                    GTK_DIALOG_MODAL, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
                                                    GTK_STOCK_SAVE, GTK_RESPONSE_ACCEPT, nullptr);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    GtkWidget* numbers = gtk_vbox_new(FALSE, 4);
    d.attribute = spin("attribute", AttributeMost, d.working.bwattr, d);
    d.flashRate = spin("flash-rate", FlashRateMost, d.working.flashrate, d);
    gtk_box_pack_start(GTK_BOX(numbers), labelled(AttributeCaption, d.attribute), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(numbers), labelled(FlashRateCaption, d.flashRate), FALSE, FALSE, 0);
    // Both check buttons must exist before fitControls is called: turning on a fit button can run
    // onChecks, which reads these two as well.
    d.crisp = toggle(gtk_check_button_new_with_label(CrispZoomCaption), "crisp-zoom",
                     d.working.crispZoom, G_CALLBACK(onChecks), d);
    d.multicolour = toggle(gtk_check_button_new_with_label(MulticolourCaption), "multicolour",
                           d.working.multicolorInColor, G_CALLBACK(onChecks), d);
    gtk_box_pack_start(GTK_BOX(numbers), d.crisp, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(numbers), d.multicolour, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(numbers), paletteControls(d), FALSE, FALSE, 0);
    GtkWidget* columns = gtk_hbox_new(FALSE, 8);
    gtk_box_pack_start(GTK_BOX(columns), numbers, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(columns), framed(BorderFrameCaption, borderControls(d)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(columns), framed(FitFrameCaption, fitControls(d)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), columns, FALSE, FALSE, 6);
    const std::string where = SettingsFileCaption + moduleConfigFiles().write;
    gtk_box_pack_start(GTK_BOX(area), gtk_label_new(where.c_str()), FALSE, FALSE, 2);
    gtk_box_pack_start(GTK_BOX(area), gtk_label_new(AboutText), FALSE, FALSE, 2);
    // Shows the content but not the dialog window, which gtk_dialog_run shows later. That leaves
    // time to position it first.
    gtk_widget_show_all(area);
    return dialog;
}

// `count` numbers of a root window property from number `first` on; X
// hands 32-bit items to clients as longs.
bool rootCardinals(GdkWindow* root, const char* name, GdkAtom type, long first, long* out, int count) {
    GdkAtom actualType;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    // The offset is counted in 32-bit items but the length in bytes, hence count * 4. A property
    // that is missing or of another type ends here.
    if (!gdk_property_get(root, gdk_atom_intern_static_string(name), type, first, count * 4, FALSE, &actualType,
                          &format, &length, &data))
        return false;
    // The returned length counts longs: where a long has 8 bytes, four numbers are asked for as 16
    // bytes and arrive as 32. A property with fewer numbers than wanted is refused, and `out` is
    // left untouched.
    const bool whole = format == 32 && length >= gint(count * sizeof(long));
    if (whole) std::memcpy(out, data, count * sizeof(long));
    g_free(data);
    return whole;
}

// The part of the viewer's monitor that panels leave free: the window
// manager says it in _NET_WORKAREA, one rectangle per desktop; without a
// window manager the whole monitor is free.
GdkRectangle workArea(GtkWidget* viewer, GdkWindow* window) {
    GdkScreen* screen = gtk_widget_get_screen(viewer);
    GdkRectangle area;
    gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_window(screen, window), &area);
    GdkWindow* root = gdk_screen_get_root_window(screen);
    const GdkAtom cardinal = gdk_atom_intern_static_string("CARDINAL");
    long desktop = 0;
    if (!rootCardinals(root, "_NET_CURRENT_DESKTOP", cardinal, 0, &desktop, 1)) desktop = 0;
    long free[4];
    // Each desktop has four numbers (x, y, width, height), so those of desktop 2 start at number
    // 8. The bounds keep a senseless desktop number out of the offset.
    if (desktop >= 0 && desktop < 64 && rootCardinals(root, "_NET_WORKAREA", cardinal, 4 * desktop, free, 4)) {
        const GdkRectangle desk{gint(free[0]), gint(free[1]), gint(free[2]), gint(free[3])};
        GdkRectangle both;
        // The rectangle spans all monitors, so only its share of this one counts. A monitor at
        // 1920,0 of 1920x1080 and a work area at 0,0 of 3840x1050 leave 1920,0 of 1920x1050. With
        // no overlap the whole monitor stands.
        if (gdk_rectangle_intersect(&area, &desk, &both)) area = both;
    }
    return area;
}

// Over the middle of the viewer, not of the host's window (the viewer may be
// one panel of it) nor where the window manager would put it, and moved
// inside the work area where the viewer is near a screen edge. Static
// gravity places the dialog's own area, whether a window manager frames it
// or not.
void centreOnViewer(GtkWidget* dialog, GtkWidget* viewer) {
    GdkWindow* window = gtk_widget_get_window(viewer);
    // A viewer not yet realized has no place on the screen; the dialog is then placed the usual
    // way.
    if (!window) return;
    gint x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    GtkAllocation at;
    gtk_widget_get_allocation(viewer, &at);
    // A widget without a window of its own reports its parent's, so its offset in that window is
    // still to be added. For one with its own window the origin is already right.
    if (!gtk_widget_get_has_window(viewer)) {
        x += at.x;
        y += at.y;
    }
    GtkRequisition size;
    // The dialog is not shown yet and has no allocation, so the size it asks for is used.
    gtk_widget_size_request(dialog, &size);
    const GdkRectangle area = workArea(viewer, window);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_NONE);
    gtk_window_set_gravity(GTK_WINDOW(dialog), GDK_GRAVITY_STATIC);
    gtk_window_move(GTK_WINDOW(dialog), centredStart(x, x + at.width, size.width, area.x, area.x + area.width),
                    centredStart(y, y + at.height, size.height, area.y, area.y + area.height));
}

}  // namespace

void showOptionsDialogGtk(GtkWidget* viewer, const Settings& earlier, SettingsPreview preview) {
    OptionsDialog d{};
    d.viewer = viewer;
    d.preview = preview;
    d.working = snapshotSettings();
    // Read before build, which lists these names and picks the current one among them.
    d.palettes = paletteSectionsIn(moduleConfigFiles());
    GtkWidget* dialog = build(d);
    centreOnViewer(dialog, viewer);
    // Only now do changes reach the viewer; the controls are all made and filled.
    d.ready = true;
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    // Done before the settings are saved or put back, so no control can call a handler with d any
    // more, and an error box does not open under a dialog that is still modal.
    gtk_widget_destroy(dialog);
    // The viewer already shows the working settings from the last preview, so Save has only to
    // publish them.
    if (response == GTK_RESPONSE_ACCEPT)
        showStatusGtk(publishSettingsTo(moduleConfigFiles(), d.working, true, false), viewer);
    else
        preview(viewer, earlier);  // Cancel, Escape or a closed dialog
}
