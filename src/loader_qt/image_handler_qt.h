#pragma once
#include <QByteArray>
#include <QImageIOHandler>
#include <QSize>

struct ViewerState;

// Whether the format a reader names is one of the plug-in's keys (the file
// types' extensions, and "mirel").
bool isMirelFormat(const QByteArray& format);

// One ZX file read through Qt: the picture in the built-in palette, and a
// picture with flashing cells as two frames, one a phase, that loop at the
// flash rate. The device is read once, at the first question that needs
// the picture.
class ZxImageHandler final : public QImageIOHandler {
public:
    // `format` is what the reader chose the plug-in by: one of its keys
    // (the name's suffix, or what the program named), or another word.
    explicit ZxImageHandler(const QByteArray& format);
    ~ZxImageHandler() override;
    ZxImageHandler(const ZxImageHandler&) = delete;
    ZxImageHandler& operator=(const ZxImageHandler&) = delete;

    // Whether the bytes the device gives, peeked and left for the reader,
    // hold a picture Mirel shows: the core's own selection, told the
    // layout's extension by `format` (when it is a key) or by the file's name.
    static bool canRead(QIODevice* device, const QByteArray& format);

    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant& value) override;
    bool jumpToNextImage() override;
    bool jumpToImage(int imageNumber) override;
    int imageCount() const override;
    int loopCount() const override;
    int nextImageDelay() const override;
    int currentImageNumber() const override;

private:
    bool loaded() const;
    bool readFrame(QImage& image);

    QByteArray nameFormat;  // a key that names the layout, or empty
    QSize scaledSize;
    int nextFrame = 0;
    // Read at the first question that needs the picture; the record's file
    // points into `bytes`.
    mutable bool tried = false;
    mutable QByteArray bytes;
    mutable ViewerState* state = nullptr;
    mutable int frames = 0;
    mutable uint32_t flashInterval = 0;
};
