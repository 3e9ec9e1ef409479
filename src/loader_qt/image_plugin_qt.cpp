#include "loader_qt/image_plugin_qt.h"

#include "loader_qt/image_handler_qt.h"

// Asked for a format of another plug-in's, it declines without looking:
// Qt asks every plug-in so before its own PNG or BMP reader, and a PNG of
// 6912 bytes would otherwise read as a screen. Asked by content (no
// format) or by one of its keys, the bytes decide.
QImageIOPlugin::Capabilities ZxImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    if (!format.isEmpty() && !isMirelFormat(format)) return {};
    if (!device) return format.isEmpty() ? Capabilities() : Capabilities(CanRead);
    return ZxImageHandler::canRead(device, format) ? Capabilities(CanRead) : Capabilities();
}

// Null when out of memory: the reader then tries the other plug-ins.
QImageIOHandler* ZxImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    try {
        auto* handler = new ZxImageHandler(format);
        handler->setDevice(device);
        return handler;
    } catch (...) {
        return nullptr;
    }
}
