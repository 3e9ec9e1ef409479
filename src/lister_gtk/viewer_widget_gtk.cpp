/*
 * Shows a picture record in a GTK drawing area and turns keys, wheel, mouse and menu commands into
 * changes of that record. Most changes end in redraw, which only queues a draw; onExpose makes the
 * frame if there is none yet and paints border, picture and screen number. The record hangs on the
 * widget under RecordKey, and onDestroy removes it there before freeing it, so a failed look-up
 * means the viewer is closed. Dialogs, menus and error boxes let the host close the viewer
 * meanwhile: code that goes on after one holds a reference to the widget and looks the record up
 * again.
 */
#include "lister_gtk/viewer_widget_gtk.h"

#include <gdk/gdkkeysyms.h>

#include "lister_gtk/export_gtk.h"
#include "lister_gtk/message_box_gtk.h"
#include "lister_gtk/options_dialog_gtk.h"
#include "view/border_colour.h"
#include "view/frame_memory.h"
#include "view/lister_module_posix.h"
#include "view/paint_geometry.h"
#include "view/viewer_actions.h"
#include "view/viewer_keys.h"
#include "view/viewer_menu.h"

namespace {

constexpr const char* RecordKey = "mirel-viewer";
// In pixels: the gap between the picture's corner and the number's box, and also how much larger
// than its text the box is.
constexpr int ScreenNumberMargin = 6;

// What the widget keeps besides the record: its timers.
struct Viewer {
    // Owned from createViewerWidget on and given to closeListerView when the widget is destroyed.
    ViewerState* state;
    GtkWidget* widget;
    // A GLib source id, 0 while no timer runs; the same holds for the next one. Both timers carry
    // the address of this struct, so they must be removed before it is freed.
    guint flashTimer;
    guint screenNumberTimer;
};

// Null for a widget that is not a viewer, and for a viewer once onDestroy has run, even while
// someone still holds a reference to it.
Viewer* viewerOf(GtkWidget* widget) { return static_cast<Viewer*>(g_object_get_data(G_OBJECT(widget), RecordKey)); }

// Redraws, and tells of a smoothing that failed for want of memory (once a
// record); the box runs a main loop, so nothing may use the record after it.
void redraw(Viewer& v) {
    gtk_widget_queue_draw(v.widget);
    if (!v.state->filterErrorDue) return;
    // Cleared before the box opens: the box's main loop can run a timer that comes back here, and
    // a flag still set would open a second box.
    v.state->filterErrorDue = false;
    showErrorBox(v.widget, FilterErrorText);
}

gboolean flashTick(gpointer data) {
    Viewer& v = *static_cast<Viewer*>(data);
    if (v.state->frameState == frameReady) {
        v.state->flashPhase = !v.state->flashPhase;
        renderFrame(*v.state, true, true);
        // The last use of v, since the box may have closed the viewer. Returning TRUE keeps the
        // timer; if it was removed meanwhile, GLib pays no heed to the value.
        redraw(v);
    }
    return TRUE;
}

void updateFlashTimer(Viewer& v) {
    ViewerState& state = *v.state;
    const uint32_t interval = wantedFlashInterval(state);
    // state.flashInterval has to match the running timer, 0 for none. An unchanged interval leaves
    // the timer alone, so the flashing does not stumble each time a setting is previewed.
    if (interval == state.flashInterval) return;
    if (v.flashTimer) g_source_remove(v.flashTimer);
    v.flashTimer = interval ? g_timeout_add(interval, flashTick, &v) : 0;
    if (!interval) state.flashPhase = false;  // without a timer the picture shows its first phase
    state.flashInterval = interval;
}

gboolean hideScreenNumber(gpointer data) {
    Viewer& v = *static_cast<Viewer*>(data);
    // Returning FALSE ends this timer, so its id must be forgotten, or redo or onDestroy would
    // later remove a source that is gone. It comes before redraw, after which v may not exist.
    v.screenNumberTimer = 0;
    v.state->screenNumberShown = false;
    redraw(v);
    return FALSE;
}

void areaOf(GtkWidget* widget, int32_t& width, int32_t& height) {
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    width = area.width;
    height = area.height;
}

// The result tells whether the picture could be moved at all; onKey passes it on, so an arrow key
// with nothing to move goes to the host.
bool pan(Viewer& v, int32_t dx, int32_t dy) {
    int32_t width, height;
    areaOf(v.widget, width, height);
    const bool movable = movePicture(*v.state, width, height, dx, dy);
    if (movable) redraw(v);
    return movable;
}

void zoom(Viewer& v, int32_t steps, int32_t x, int32_t y) {
    int32_t width, height;
    areaOf(v.widget, width, height);
    // The zoom itself reaches the shared settings when the widget closes.
    zoomSteps(*v.state, width, height, steps, x, y);
    redraw(v);
}

void switchFit(Viewer& v, bool on) {
    switchFitting(*v.state, on);
    redraw(v);
}

// Asks the geometry for the widget's present size instead of reading the setting, so that
// switching turns round what is really on the screen.
bool shownFitted(Viewer& v) {
    int32_t width, height;
    areaOf(v.widget, width, height);
    return paintGeometry(width, height, *v.state).fitted;
}

// Carries out what a changed record calls for, whether an action or a settings preview changed it.
// redraw comes last because nothing may use the record after it.
void redo(Viewer& v, ActionOutcome outcome) {
    ViewerState& state = *v.state;
    // A picture of another size needs another frame, made by the next draw.
    if (outcome.resized) releaseFrame(state);
    if (outcome.screenStepped) {
        // Another step starts the time afresh. With the old timer left running, the new number
        // would vanish when the earlier one was due to.
        if (v.screenNumberTimer) g_source_remove(v.screenNumberTimer);
        v.screenNumberTimer = g_timeout_add(ScreenNumberMilliseconds, hideScreenNumber, &v);
    }
    switch (outcome.redo) {
    case Redo::nothing: return;
    case Redo::paint: break;
    case Redo::frame: renderFrame(state, true, true); break;
    case Redo::picture:
        // Before the rendering, because stopping the timer puts the flash back to its first phase,
        // and that is the phase to be rendered.
        updateFlashTimer(v);
        renderWithBorderColour(state);
        break;
    }
    redraw(v);
}

// The save dialog and an error box run a main loop, in which the host may
// destroy the widget: the widget is held, and its record looked up again.
void save(GtkWidget* widget) {
    // The reference keeps the object valid for viewerOf after the host has destroyed the widget;
    // the look-up then gives null.
    g_object_ref(widget);
    char path[4096];
    ExportType type = ExportType::bmp;
    Viewer* v = viewerOf(widget);
    // Each call that may run a main loop is followed by a fresh look-up, and the chain stops at a
    // call that answers false or at a closed viewer. The pointer from before such a call must not
    // be used after it.
    if (v && askExportPath(widget, *v->state, path, sizeof path, type) && (v = viewerOf(widget)) != nullptr &&
        writeExportAt(widget, *v->state, path, type) && (v = viewerOf(widget)) != nullptr) {
        renderFrame(*v->state, true, true);
        redraw(*v);
    }
    g_object_unref(widget);
}

// The viewer's own keys are answered as handled; the rest stay the host's.
bool act(Viewer& v, ViewerAction action) {
    // False lets onKey leave the key to the host.
    if (!actsNow(*v.state, action)) return false;
    int32_t width, height;
    areaOf(v.widget, width, height);
    switch (action) {
    case ViewerAction::zoomIn:
    // A key has no pointer position, so the zoom is about the middle of the widget: 320, 240 in
    // one of 640 by 480.
    case ViewerAction::zoomOut: zoom(v, action == ViewerAction::zoomIn ? +1 : -1, width / 2, height / 2); return true;
    // Takes the widget, not v, and nothing touches v afterwards: the viewer may have been closed
    // during the save dialog.
    case ViewerAction::save: save(v.widget); return true;
    default: redo(v, applyAction(*v.state, action)); return true;
    }
}

// The options dialog's preview of a change, or of the settings back as they
// were; the viewer may be gone by then.
void preview(GtkWidget* widget, const Settings& settings) {
    if (Viewer* v = viewerOf(widget)) redo(*v, previewSettings(*v->state, settings));
}

// The dialog runs a main loop, in which the host may destroy the widget.
void configure(GtkWidget* widget) {
    g_object_ref(widget);
    if (Viewer* v = viewerOf(widget)) {
        // A copy, not a reference: previews change the record while the dialog is open, and the
        // record may even be freed by then.
        const Settings earlier = v->state->settings;
        showOptionsDialogGtk(widget, earlier, preview);
    }
    g_object_unref(widget);
}

// Each menu item's command, with the widget it was opened over.
struct MenuCommand {
    // Holds no reference of its own; the one taken in showMenu lasts until the menu is done, after
    // its command has run.
    GtkWidget* widget;
    MenuKind kind;
    ViewerAction action;
};

void runMenuCommand(GtkMenuItem*, gpointer data) {
    const MenuCommand& c = *static_cast<const MenuCommand*>(data);
    Viewer* v = viewerOf(c.widget);
    // Looked up when the command runs, not when the menu opened: in between the viewer may have
    // been closed or its frame released.
    if (!v || v->state->frameState != frameReady) return;
    switch (c.kind) {
    case MenuKind::copy: copyPictureGtk(*v->state); break;
    case MenuKind::fit: switchFit(*v, !shownFitted(*v)); break;
    case MenuKind::options: configure(c.widget); break;
    case MenuKind::action: act(*v, c.action); break;
    }
}

void freeCommand(gpointer command, GClosure*) { g_free(command); }

void addItem(GtkWidget* menu, GtkWidget* widget, const ViewerMenuItem& entry) {
    // A negative tick makes a plain item; 0 and above make a check item, ticked unless it is 0.
    GtkWidget* item = entry.tick < 0 ? gtk_menu_item_new_with_mnemonic(entry.label)
                                     : gtk_check_menu_item_new_with_mnemonic(entry.label);
    // Must come before the signal is connected: setting a check item active emits "activate",
    // which would run the command while the menu is being built.
    if (entry.tick >= 0) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.tick != 0);
    gtk_widget_set_sensitive(item, entry.enabled);
    // On the heap, since the menu outlives showMenu and its array of entries. GLib calls
    // freeCommand when the handler goes with its item.
    MenuCommand* held = g_new(MenuCommand, 1);
    *held = {widget, entry.kind, entry.action};
    g_signal_connect_data(item, "activate", G_CALLBACK(runMenuCommand), held, freeCommand, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

void menuDone(GtkMenuShell* menu, gpointer widget) {
    g_object_unref(widget);
    // The menu is still in the midst of its own signal here, so it is destroyed from the main loop
    // once that is over. Its items and their commands go with it.
    g_idle_add([](gpointer m) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(m));
        return FALSE;
    }, menu);
}

void showMenu(Viewer& v, guint button, guint32 time) {
    GtkWidget* menu = gtk_menu_new();
    GtkWidget* w = v.widget;
    ViewerMenuItem items[ViewerMenuCapacity];
    const size_t count = viewerMenu(*v.state, shownFitted(v), items);
    for (size_t i = 0; i < count; ++i) addItem(menu, w, items[i]);
    gtk_widget_show_all(menu);
    g_object_ref(w);  // until the menu is done: a command may come after the host closed the viewer
    g_signal_connect(menu, "selection-done", G_CALLBACK(menuDone), w);
    // Returns at once with the menu open. Button 0 says that a key opened it, so there is no mouse
    // button whose release belongs to it.
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, button, time);
}

// The keypad's arrows (Num Lock off) move the picture as the others do:
// GTK names them apart, where Windows gives both the same key code.
NamedKey namedKeyOf(guint keyval) {
    switch (keyval) {
    case GDK_Left:
    case GDK_KP_Left: return NamedKey::left;
    case GDK_Right:
    case GDK_KP_Right: return NamedKey::right;
    case GDK_Up:
    case GDK_KP_Up: return NamedKey::up;
    case GDK_Down:
    case GDK_KP_Down: return NamedKey::down;
    case GDK_Home:
    case GDK_KP_Home: return NamedKey::home;
    case GDK_End:
    case GDK_KP_End: return NamedKey::end;
    case GDK_Menu: return NamedKey::menu;
    case GDK_KP_Add: return NamedKey::keypadPlus;
    case GDK_KP_Subtract: return NamedKey::keypadMinus;
    default: return NamedKey::other;
    }
}

gboolean onKey(GtkWidget* widget, GdkEventKey* event, gpointer) {
    Viewer* v = viewerOf(widget);
    if (!v || v->state->frameState != frameReady) return FALSE;
    // Both the named key and the character are passed on; a key that types nothing, such as an
    // arrow, has character 0.
    const KeyPress key{namedKeyOf(event->keyval), gdk_keyval_to_unicode(event->keyval),
                       (event->state & GDK_CONTROL_MASK) != 0, (event->state & GDK_MOD1_MASK) != 0};
    const KeyMeaning meaning = meaningOfKey(*v->state, key);
    switch (meaning.role) {
    case KeyRole::host: return FALSE;
    case KeyRole::pan: {
        int32_t dx, dy;
        panOfKey(meaning.pan, dx, dy);
        // FALSE where the picture has no room to move lets the host have the key.
        return pan(*v, dx, dy);
    }
    case KeyRole::copy: return copyPictureGtk(*v->state);
    case KeyRole::menu: showMenu(*v, 0, event->time); return TRUE;
    case KeyRole::action: return act(*v, meaning.action);
    }
    return FALSE;
}

gboolean onScroll(GtkWidget* widget, GdkEventScroll* event, gpointer) {
    Viewer* v = viewerOf(widget);
    if (!v || v->state->frameState != frameReady) return FALSE;
    const bool sideways = event->direction == GDK_SCROLL_LEFT || event->direction == GDK_SCROLL_RIGHT;
    const int32_t delta = event->direction == GDK_SCROLL_UP || event->direction == GDK_SCROLL_RIGHT ? WheelNotch : -WheelNotch;
    if (event->state & GDK_CONTROL_MASK) {
        // One quarter step a notch, about the pointer.
        const int32_t steps = wheelUnits(v->state->zoomWheelRest, delta, 1);
        // Less than a whole step is kept in zoomWheelRest for later events. The event counts as
        // handled either way.
        if (steps != 0) zoom(*v, steps, int32_t(event->x), int32_t(event->y));
        return TRUE;
    }
    int32_t dx, dy;
    panOfWheel(*v->state, delta, sideways, (event->state & GDK_SHIFT_MASK) != 0, dx, dy);
    // Unlike with the keys, the result is not passed on: the wheel stays with the viewer even
    // where nothing moves.
    pan(*v, dx, dy);
    return TRUE;
}

gboolean onButton(GtkWidget* widget, GdkEventButton* event, gpointer) {
    Viewer* v = viewerOf(widget);
    if (v && event->button == 3 && event->type == GDK_BUTTON_PRESS && v->state->frameState == frameReady) {
        showMenu(*v, event->button, event->time);
        return TRUE;
    }
    if (!v || event->button != 1) return FALSE;
    ViewerState& state = *v->state;
    // Ahead of the frame test, so a click gives the viewer the keyboard even while there is no
    // picture.
    gtk_widget_grab_focus(widget);
    if (state.frameState != frameReady) return TRUE;
    // GDK sends a plain press before this one and a release after it, so a double click also
    // starts and ends a drag.
    if (event->type == GDK_2BUTTON_PRESS) {
        // Back and forth between fitted and the zoom, with no key: in a
        // host's quick view the keys stay in its file list.
        switchFit(*v, !shownFitted(*v));
    } else if (event->type == GDK_BUTTON_PRESS) {
        state.dragging = true;
    } else if (event->type == GDK_BUTTON_RELEASE) {
        state.dragging = false;
    }
    // The point from which onMotion measures the next movement.
    state.dragX = int32_t(event->x);
    state.dragY = int32_t(event->y);
    return TRUE;
}

gboolean onMotion(GtkWidget* widget, GdkEventMotion* event, gpointer) {
    Viewer* v = viewerOf(widget);
    if (!v || !v->state->dragging) return FALSE;
    ViewerState& state = *v->state;
    const int32_t x = int32_t(event->x), y = int32_t(event->y);
    // Only the distance since the last event: from 100 to 112 moves the picture by 12, and 112 is
    // the next starting point.
    pan(*v, x - state.dragX, y - state.dragY);  // the picture follows the pointer
    state.dragX = x;
    state.dragY = y;
    return TRUE;
}

void setColour(cairo_t* cr, uint32_t colour) {
    // 0xRRGGBB to cairo's range of 0 to 1: 0xFF8000 gives 1.0, about 0.502 and 0.
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
}

// Which of a file's screens is shown, over the picture's top left corner:
// drawn on the widget only, never into the picture saved or copied.
void drawScreenNumber(cairo_t* cr, const PaintGeometry& g, const ViewerState& state) {
    char text[32];
    screenNumberText(state, text);
    cairo_text_extents_t extents;
    cairo_set_font_size(cr, 13);
    cairo_text_extents(cr, text, &extents);
    // A picture larger than the widget can start left of it or above it; the number then stays at
    // the widget's own corner. g.x of -50 gives 6, g.x of 20 gives 26.
    const double left = (g.x > 0 ? g.x : 0) + ScreenNumberMargin, top = (g.y > 0 ? g.y : 0) + ScreenNumberMargin;
    setColour(cr, 0);
    cairo_rectangle(cr, left, top, extents.x_advance + ScreenNumberMargin, extents.height + ScreenNumberMargin);
    cairo_fill(cr);
    setColour(cr, 0xFFFFFF);
    // cairo places text by its baseline, and y_bearing is negative for glyphs above it. With top 6
    // and y_bearing -9 the baseline is at 6 + 9 + 3 = 18, leaving half the margin above the text.
    cairo_move_to(cr, left + ScreenNumberMargin / 2.0, top - extents.y_bearing + ScreenNumberMargin / 2.0);
    cairo_show_text(cr, text);
}

void drawPicture(cairo_t* cr, const PaintGeometry& g, const ViewerState& state) {
    // Wraps the record's pixels without copying them, so the surface must be gone before the frame
    // is released. Rows follow each other without a gap, 4 bytes a pixel: 1024 bytes for a width
    // of 256.
    cairo_surface_t* frame = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(state.rgbPixels), CAIRO_FORMAT_RGB24, int(state.width), int(state.height),
        int(state.width * sizeof(uint32_t)));
    cairo_save(cr);
    // The clip is set in widget pixels, before the scaling. Without it the padding below would
    // smear the edge pixels over the whole border.
    cairo_rectangle(cr, g.x, g.y, g.width, g.height);
    cairo_clip(cr);
    cairo_translate(cr, g.x, g.y);
    // From here on one unit is one pixel of the frame: 256 pixels shown 512 wide are drawn at
    // scale 2.
    cairo_scale(cr, double(g.width) / state.width, double(g.height) / state.height);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, g.halftone ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // The picture's edge pixels reach to its edge, not blended with nothing.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    // Drops clip, scale and source together, so the screen number is drawn in widget pixels again.
    cairo_restore(cr);
    cairo_surface_destroy(frame);
}

gboolean onExpose(GtkWidget* widget, GdkEventExpose*, gpointer) {
    Viewer* v = viewerOf(widget);
    if (!v) return FALSE;
    ViewerState& state = *v->state;
    // The frame is made at the first draw, and again after redo has released one of another size.
    if (state.frameState == frameNotCreated) {
        if (failed(createFrameMemory(state))) return TRUE;
        renderWithBorderColour(state);
    }
    if (state.frameState != frameReady) return TRUE;
    int32_t width, height;
    areaOf(widget, width, height);
    const PaintGeometry g = paintGeometry(width, height, state);
    cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(widget));
    BandRect bands[4];
    borderBands(width, height, g, bands);
    setColour(cr, state.borderColour);
    for (const BandRect& band : bands)
        if (band.right > band.left && band.bottom > band.top)
            cairo_rectangle(cr, band.left, band.top, band.right - band.left, band.bottom - band.top);
    cairo_fill(cr);
    drawPicture(cr, g, state);
    if (state.screenNumberShown) drawScreenNumber(cr, g, state);
    cairo_destroy(cr);
    return TRUE;
}

void onDestroy(GtkWidget* widget, gpointer) {
    Viewer* v = viewerOf(widget);
    if (!v) return;
    // GTK may emit "destroy" more than once; with the record gone from the widget, a second call
    // finds nothing and frees nothing twice.
    g_object_set_data(G_OBJECT(widget), RecordKey, nullptr);
    if (v->flashTimer) g_source_remove(v->flashTimer);
    if (v->screenNumberTimer) g_source_remove(v->screenNumberTimer);
    closeListerView(v->state);
    g_free(v);
}

}  // namespace

GtkWidget* createViewerWidget(GtkWidget* parent, ViewerState* state) {
    // Tested before anything is made, so on null the record is untouched and still the caller's.
    if (!GTK_IS_CONTAINER(parent)) return nullptr;
    GtkWidget* widget = gtk_drawing_area_new();
    // Zeroed, so both timer ids start as "no timer".
    Viewer* v = g_new0(Viewer, 1);
    v->state = state;
    v->widget = widget;
    g_object_set_data(G_OBJECT(widget), RecordKey, v);
    // A drawing area takes neither focus nor input events unless told to; without this and the
    // event mask, keys and mouse would not arrive.
    gtk_widget_set_can_focus(widget, TRUE);
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK);
    g_signal_connect(widget, "expose-event", G_CALLBACK(onExpose), nullptr);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(onKey), nullptr);
    g_signal_connect(widget, "scroll-event", G_CALLBACK(onScroll), nullptr);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(onButton), nullptr);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(onButton), nullptr);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(onMotion), nullptr);
    g_signal_connect(widget, "destroy", G_CALLBACK(onDestroy), nullptr);
    // Ticks that come before the first draw do nothing, since flashTick waits for the frame to be
    // ready.
    updateFlashTimer(*v);
    gtk_container_add(GTK_CONTAINER(parent), widget);
    gtk_widget_show(widget);
    return widget;
}

ViewerState* widgetRecord(GtkWidget* widget) {
    if (!GTK_IS_WIDGET(widget)) return nullptr;
    Viewer* v = viewerOf(widget);
    return v ? v->state : nullptr;
}

// Queuing a draw is enough, as onExpose works out the geometry afresh each time.
void refitViewerWidget(GtkWidget* widget) { gtk_widget_queue_draw(widget); }
