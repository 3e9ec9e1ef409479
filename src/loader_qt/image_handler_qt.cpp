#include "loader_qt/image_handler_qt.h"

#include <QFile>
#include <QImage>
#include <QVariant>
#include <cstring>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"
#include "view/frame_memory.h"
#include "view/picture_in_bytes.h"
#include "view/thumbnail_pixels.h"
#include "view/viewer_state.h"

namespace {

// The plug-in's keys, as its metadata (mirel_qt.json) lists them.
const char* const mirelFormats[] = {"scr", "mlt", "mc",  "mc4", "bmc4", "ifl", "bsc", "atr", "hrg", "shc",
                                    "shr", "ch$", "ch4", "ch6", "ch8",  "bsp", "hlr", "zxs", "zxp", "chx",
                                    "sev", "grf", "ssx", "nxi", "sl2",  "slr", "nex", "sxg", "sna", "z80",
                                    "szx", "tap", "tzx", "trd", "scl",  "dsk", "mirel"};

// What tells the core the layout's extension: the key the reader chose by
// (a name's suffix, or the program's word), else the file's own name; none
// for bytes from elsewhere.
QByteArray layoutName(QIODevice* device, const QByteArray& format) {
    if (!format.isEmpty() && format != "mirel" && isMirelFormat(format)) return "." + format;
    if (auto* file = qobject_cast<QFile*>(device)) return QFile::encodeName(file->fileName());
    return QByteArray();
}

// The bytes the device gives from where it stands, however many it claims:
// false when there are more than any ZX file holds.
bool readBytes(QIODevice* device, QByteArray& bytes) {
    char chunk[1 << 16];
    for (;;) {
        const qint64 room = qint64(MaxFileBytes) + 1 - bytes.size();
        if (room <= 0) return false;
        const qint64 count = device->read(chunk, qMin<qint64>(room, sizeof chunk));
        if (count <= 0) return true;
        bytes.append(chunk, int(count));
    }
}

// The bytes from where the device stands, left there for the reader: read
// and sought back where the device seeks (a peek takes only what one read
// gives), else those it holds ready. False when more than any ZX file holds.
bool lookAhead(QIODevice* device, QByteArray& bytes) {
    if (device->isSequential()) {
        bytes = device->peek(qint64(MaxFileBytes) + 1);
        return bytes.size() <= qint64(MaxFileBytes);
    }
    const qint64 at = device->pos();
    // A file's size is the file system's word: a large photo Qt asks about
    // by content is not read 16 MiB deep to be told no.
    if (qobject_cast<QFile*>(device) && device->size() - at > qint64(MaxFileBytes)) return false;
    const bool whole = readBytes(device, bytes);
    device->seek(at);
    return whole;
}

// A fresh record with the picture in `bytes` selected, or null.
ViewerState* pictureIn(QByteArray& bytes, const QByteArray& name) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) return nullptr;
    const Status selected = selectPictureInBytes(*state, reinterpret_cast<uint8_t*>(bytes.data()),
                                                 uint32_t(bytes.size()), name.isEmpty() ? nullptr : name.constData());
    if (failed(selected)) {
        releaseViewer(state, true);
        return nullptr;
    }
    return state;
}

// Whether the bytes open as a picture of Qt's own formats does: a PNG,
// JPEG, GIF or BMP (its size field the byte count). Asked by content (any
// Qt program's bytes given with no format, as QImage::fromData takes them),
// the plug-in is asked before Qt's own readers, and a PNG of a screen's or
// a snapshot's size would otherwise read as one in every Qt program.
bool otherFormatsSignature(const QByteArray& bytes) {
    const auto bmpSize = [&bytes] {
        uint32_t size = 0;
        for (int i = 5; i >= 2; --i) size = size << 8 | uint8_t(bytes[i]);
        return size;
    };
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff") || bytes.startsWith("GIF87a") ||
           bytes.startsWith("GIF89a") || (bytes.size() >= 6 && bytes.startsWith("BM") && bmpSize() == uint32_t(bytes.size()));
}

// Qt's RGB32 keeps 0xffRRGGBB; the frame's pixels have no alpha byte.
void setOpaque(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
    }
}

}  // namespace

bool isMirelFormat(const QByteArray& format) {
    for (const char* key : mirelFormats)
        if (format == key) return true;
    return false;
}

ZxImageHandler::ZxImageHandler(const QByteArray& format) {
    const bool named = isMirelFormat(format) && format != "mirel";
    if (named) nameFormat = format;
    setFormat(named ? format : QByteArray("mirel"));
}

ZxImageHandler::~ZxImageHandler() { releaseViewer(state, true); }

bool ZxImageHandler::canRead(QIODevice* device, const QByteArray& format) {
    try {
        if (!device || !device->isReadable()) return false;
        QByteArray head;
        if (!lookAhead(device, head)) return false;
        if (format.isEmpty() && otherFormatsSignature(head)) return false;
        ViewerState* state = pictureIn(head, layoutName(device, format));
        releaseViewer(state, true);
        // A device that gives its bytes as they come shows only some before
        // they are taken: there the format the reader names is taken at its word.
        return state != nullptr || (device->isSequential() && isMirelFormat(format));
    } catch (...) {
        return false;
    }
}

bool ZxImageHandler::loaded() const {
    if (tried) return state != nullptr;
    tried = true;
    try {
        if (!device() || !readBytes(device(), bytes)) return false;
        state = pictureIn(bytes, layoutName(device(), nameFormat));
        if (!state) return false;
        if (failed(createFrameMemory(*state))) {
            releaseViewer(state, true);
            state = nullptr;
            return false;
        }
        flashInterval = wantedFlashInterval(*state);
        frames = flashInterval ? 2 : 1;
        return true;
    } catch (...) {
        return false;
    }
}

bool ZxImageHandler::canRead() const {
    if (!tried) return canRead(device(), nameFormat);
    return state && nextFrame < frames;
}

// The next frame (its flash phase) as `mirel convert` writes it; asked for
// smaller, the thumbnail `mirel thumbnail` makes at that size; asked for any
// other size, the frame with each pixel repeated to fill it, as Qt takes a
// handler that scales at its word and scales nothing after it.
bool ZxImageHandler::readFrame(QImage& image) {
    const uint32_t width = state->width, height = state->height;
    const uint32_t w = uint32_t(scaledSize.width()), h = uint32_t(scaledSize.height());
    const bool smaller = scaledSize.isValid() && w > 0 && h > 0 && w <= width && h <= height && (w < width || h < height);
    image = QImage(int(smaller ? w : width), int(smaller ? h : height), QImage::Format_RGB32);
    if (image.isNull()) return false;
    if (smaller) {
        // One row after another, as the thumbnail writes them: 32-bit rows have no padding.
        renderThumbnail(*state, reinterpret_cast<uint32_t*>(image.bits()), w, h);
    } else {
        state->flashPhase = nextFrame == 1;
        renderFrame(*state, true, false);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(image.scanLine(int(y)), state->rgbPixels + size_t(y) * width, size_t(width) * 4);
    }
    setOpaque(image);
    if (!smaller && scaledSize.isValid() && !scaledSize.isEmpty() && scaledSize != image.size())
        image = image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return !image.isNull();
}

bool ZxImageHandler::read(QImage* image) {
    try {
        if (!image || !loaded() || nextFrame >= frames) return false;
        QImage frame;
        if (!readFrame(frame)) return false;
        *image = frame;
        ++nextFrame;
        return true;
    } catch (...) {
        return false;
    }
}

bool ZxImageHandler::supportsOption(ImageOption option) const {
    switch (option) {
    case Size:
    case ImageFormat:
    case ScaledSize: return true;
    case Animation: return loaded() && frames > 1;
    default: return false;
    }
}

QVariant ZxImageHandler::option(ImageOption option) const {
    try {
        switch (option) {
        case Size: return loaded() ? QVariant(QSize(int(state->width), int(state->height))) : QVariant();
        case ImageFormat: return QVariant(int(QImage::Format_RGB32));
        case ScaledSize: return QVariant(scaledSize);
        case Animation: return QVariant(loaded() && frames > 1);
        default: return QVariant();
        }
    } catch (...) {
        return QVariant();
    }
}

void ZxImageHandler::setOption(ImageOption option, const QVariant& value) {
    if (option == ScaledSize) scaledSize = value.toSize();
}

bool ZxImageHandler::jumpToNextImage() {
    if (!loaded() || nextFrame >= frames) return false;
    ++nextFrame;
    return true;
}

bool ZxImageHandler::jumpToImage(int imageNumber) {
    if (!loaded() || imageNumber < 0 || imageNumber >= frames) return false;
    nextFrame = imageNumber;
    return true;
}

int ZxImageHandler::imageCount() const { return loaded() ? frames : 0; }

int ZxImageHandler::loopCount() const { return loaded() && frames > 1 ? -1 : 0; }

int ZxImageHandler::nextImageDelay() const { return loaded() && frames > 1 ? int(flashInterval) : 0; }

int ZxImageHandler::currentImageNumber() const { return nextFrame > 0 ? nextFrame - 1 : 0; }
