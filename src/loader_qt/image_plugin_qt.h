#pragma once
#include <QImageIOPlugin>

// Qt's image-format plug-in: Qt programs (image viewers, KDE's file
// thumbnails) read ZX pictures through it. The metadata lists the file
// types by extension and MIME type; the bytes decide the rest.
class ZxImagePlugin final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "mirel_qt.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
