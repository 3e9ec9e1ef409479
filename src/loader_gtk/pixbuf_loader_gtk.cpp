// The gdk-pixbuf loader: GTK image viewers and the desktop's thumbnailers
// open ZX pictures through it. The library hands the file's bytes in parts
// and no name; the picture is decoded once they are all there.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"
#include "view/frame_memory.h"
#include "view/picture_in_bytes.h"
#include "view/thumbnail_pixels.h"
#include "view/viewer_state.h"

namespace {

struct Load {
    GdkPixbufModuleSizeFunc size;
    GdkPixbufModulePreparedFunc prepared;
    GdkPixbufModuleUpdatedFunc updated;
    gpointer user;
    GByteArray* bytes;
};

gpointer beginLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                   GdkPixbufModuleUpdatedFunc updated, gpointer user, GError**) {
    Load* load = g_new0(Load, 1);
    *load = Load{size, prepared, updated, user, g_byte_array_new()};
    return load;
}

// More than any ZX file holds is refused as it comes, before it is all kept.
gboolean loadIncrement(gpointer context, const guchar* data, guint count, GError** error) {
    GByteArray* bytes = static_cast<Load*>(context)->bytes;
    if (count > MaxFileBytes - bytes->len) {
        g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "Too large for a ZX Spectrum picture");
        return FALSE;
    }
    g_byte_array_append(bytes, data, count);
    return TRUE;
}

void freePixels(guchar* pixels, gpointer) { g_free(pixels); }

// 0x00RRGGBB pixels as a pixbuf of 8-bit RGB, or null when out of memory.
GdkPixbuf* rgbPixbuf(const uint32_t* pixels, uint32_t width, uint32_t height) {
    const size_t count = size_t(width) * height;
    guchar* rgb = static_cast<guchar*>(g_try_malloc(count * 3));
    if (!rgb) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = pixels[i];
        rgb[3 * i] = guchar(c >> 16), rgb[3 * i + 1] = guchar(c >> 8), rgb[3 * i + 2] = guchar(c);
    }
    return gdk_pixbuf_new_from_data(rgb, GDK_COLORSPACE_RGB, FALSE, 8, int(width), int(height), int(width * 3),
                                    freePixels, nullptr);
}

// The picture at the size the client answers to its own: smaller, the
// thumbnail `mirel thumbnail` makes at that size, which the library then
// takes as it is (it scales only a pixbuf of another size than it asked
// for, and would sample points); otherwise the plain picture, for the
// library to scale if it wants another size.
GdkPixbuf* sizedPixbuf(ViewerState& state, const Load& load) {
    int width = int(state.width), height = int(state.height);
    if (load.size) load.size(&width, &height, load.user);
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const bool smaller = width > 0 && height > 0 && w <= state.width && h <= state.height &&
                         (w < state.width || h < state.height);
    if (!smaller) {
        renderFrame(state, false, false);
        return rgbPixbuf(state.rgbPixels, state.width, state.height);
    }
    auto* small = static_cast<uint32_t*>(guardedAlloc(size_t(w) * h * sizeof(uint32_t)));
    if (!small) return nullptr;
    renderThumbnail(state, small, w, h);
    GdkPixbuf* pixbuf = rgbPixbuf(small, w, h);
    guardedFree(small);
    return pixbuf;
}

// The picture as a pixbuf, or null with the library's error.
GdkPixbuf* decode(const Load& load, GError** error) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) {
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOMEM, "Not enough memory");
        return nullptr;
    }
    GdkPixbuf* pixbuf = nullptr;
    if (failed(selectPictureInBytes(*state, load.bytes->data, load.bytes->len, nullptr))) {
        g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "Not a ZX Spectrum picture Mirel reads");
    } else if (failed(createFrameMemory(*state)) || !(pixbuf = sizedPixbuf(*state, load))) {
        g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory");
    }
    releaseViewer(state, true);
    return pixbuf;
}

gboolean stopLoad(gpointer context, GError** error) {
    Load* load = static_cast<Load*>(context);
    GdkPixbuf* pixbuf = decode(*load, error);
    if (pixbuf) {
        if (load->prepared) load->prepared(pixbuf, nullptr, load->user);
        if (load->updated)
            load->updated(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), load->user);
        g_object_unref(pixbuf);
    }
    g_byte_array_unref(load->bytes);
    g_free(load);
    return pixbuf != nullptr;
}

}  // namespace

extern "C" G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = beginLoad;
    module->stop_load = stopLoad;
    module->load_increment = loadIncrement;
}

extern "C" G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
    static GdkPixbufModulePattern signatures[] = {
        {const_cast<gchar*>("chr$"), nullptr, 100},    {const_cast<gchar*>("bsp"), nullptr, 80},
        {const_cast<gchar*>("MGH"), nullptr, 80},      {const_cast<gchar*>("\x7fSXG"), nullptr, 100},
        {const_cast<gchar*>("ZXST"), nullptr, 100},    {const_cast<gchar*>("ZXTape!"), nullptr, 100},
        {const_cast<gchar*>("SINCLAIR"), nullptr, 100}, {const_cast<gchar*>("MV - CPC"), nullptr, 100},
        {const_cast<gchar*>("EXTENDED"), nullptr, 100}, {const_cast<gchar*>("NextV1."), nullptr, 100},
        {const_cast<gchar*>("ZX_SSCII"), nullptr, 100},
        {const_cast<gchar*>("ZX-Paintbrush "), nullptr, 100},
        // 'z': a byte that must be zero, which a pattern's text cannot hold.
        {const_cast<gchar*>("CHX  "), const_cast<gchar*>("   zz"), 80},
        {const_cast<gchar*>("Sev "), const_cast<gchar*>("   z"), 60},
        {const_cast<gchar*>("\x76\xAF\xD3\xFE\x21 \x58"), const_cast<gchar*>("     z "), 80},
        {const_cast<gchar*>(" \x02\xF0 \x04 \x80 \x01\x13"), const_cast<gchar*>("z  z z z  "), 80},
        {nullptr, nullptr, 0},
    };
    // A program that opens a file by its path gets the loader of the type
    // GLib sniffs from the bytes alone, and only a guess it is unsure of (or
    // plain text) sends it back to the name. Any screen whose first byte is
    // '%' (one in 256) is sniffed with certainty as MATLAB source, so the
    // loader claims that type too: a real MATLAB file is then refused here,
    // as it was refused before for want of a loader.
    // The layouts of a shared size have types of their own (mirel-mime.xml),
    // which the library matches exactly, not as kinds of the screen's.
    static const gchar* mimeTypes[] = {"image/x-zx-spectrum-screen",     "image/x-zx-spectrum-next",
                                       "image/x-zx-evolution-sxg",       "application/x-zx-spectrum-snapshot",
                                       "application/x-zx-spectrum-tape", "application/x-zx-spectrum-disk",
                                       "image/x-sam-coupe-screen",       "image/x-zx-spectrum-timex-hicolour",
                                       "image/x-zx-spectrum-next-hires", "image/x-zx-spectrum-attributes",
                                       "image/x-zx-spectrum-font",       "image/x-zx-spectrum-next-sl2",
                                       "image/x-zx-spectrum-next-lores", "text/x-matlab",
                                       nullptr};
    static const gchar* extensions[] = {"scr", "mlt", "mc", "mc4", "bmc4", "ifl", "bsc", "atr", "hrg", "shc",
                                        "shr", "ch$", "ch4", "ch6", "ch8", "bsp", "nxi", "sl2", "slr", "sxg",
                                        "sna", "z80", "szx", "tap", "tzx", "trd", "scl", "dsk", "nex", "ssx", "hlr",
                                        "stl", "zxs", "zxp", "chx", "sev", "grf", nullptr};
    info->name = const_cast<gchar*>("mirel");
    info->signature = signatures;
    info->description = const_cast<gchar*>("ZX Spectrum pictures");
    info->mime_types = const_cast<gchar**>(mimeTypes);
    info->extensions = const_cast<gchar**>(extensions);
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("MIT");
}
