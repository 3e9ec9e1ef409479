/*
 * Turns an indexed picture and its colour table into the bytes of a PNG file, held in one guarded
 * heap block. encodePng expands the indexes to 24-bit rows, encodeInMemory has WIC write them to a
 * memory stream, and copyOut takes the result out of it. Each step runs only if the ones before it
 * succeeded, so the first failing HRESULT is the one that reaches encodePng. On success the caller
 * owns the block; on failure it gets null.
 */
#include <initguid.h>  // defines the WIC identifiers here, rather than linking a library of them

#include "view/png.h"

#include <wincodec.h>

#include <cstring>

#include "foundation/guarded_heap.h"

namespace {

// Owns one COM reference, which creating calls write straight into p. Copying is deleted because
// two owners would release the same reference twice. Filling p a second time would leak the first
// object.
template <class Interface>
struct ComPointer {
    Interface* p = nullptr;
    ComPointer() = default;
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    ~ComPointer() {
        if (p) p->Release();
    }
    Interface* operator->() const { return p; }
};

// The host's thread may have COM set up already, in either model; whoever
// started it ends it.
struct ComScope {
    // S_FALSE, for a thread already set up in this model, counts as success and needs its own
    // CoUninitialize. RPC_E_CHANGED_MODE is a failure and must not be balanced, yet COM stays
    // usable.
    HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComScope() = default;
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(started)) CoUninitialize();
    }
};

// Rows top first, blue, green, red: WIC's 24-bit layout.
uint8_t* bgrRows(const uint8_t* indexPixels, const uint32_t* colours, uint32_t width, uint32_t height) {
    auto* rows = static_cast<uint8_t*>(guardedAlloc(size_t(width) * height * 3));
    if (!rows) return nullptr;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // For example, 0x00FF8040 is stored as the bytes 40, 80, FF. Rows follow one another
        // without padding, so 256 pixels take 768 bytes.
        const uint32_t colour = colours[indexPixels[i]];
        rows[3 * i] = static_cast<uint8_t>(colour);
        rows[3 * i + 1] = static_cast<uint8_t>(colour >> 8);
        rows[3 * i + 2] = static_cast<uint8_t>(colour >> 16);
    }
    return rows;
}

HRESULT encodeFrame(IWICBitmapEncoder* encoder, uint8_t* rows, uint32_t width, uint32_t height) {
    ComPointer<IWICBitmapFrameEncode> frame;
    ComPointer<IPropertyBag2> options;
    HRESULT hr = encoder->CreateNewFrame(&frame.p, &options.p);
    if (SUCCEEDED(hr)) hr = frame->Initialize(options.p);
    if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
    // SetPixelFormat both reads and writes this variable, hence the comparison after the call.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    // The encoder may offer another format instead; ours is then not written.
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(hr)) hr = frame->WritePixels(height, width * 3, width * height * 3, rows);
    if (SUCCEEDED(hr)) hr = frame->Commit();
    return hr;
}

// The PNG file's bytes, copied out of the memory stream WIC wrote.
HRESULT copyOut(IStream* stream, uint8_t*& block, size_t& bytes) {
    STATSTG about{};
    HGLOBAL memory = nullptr;
    HRESULT hr = stream->Stat(&about, STATFLAG_NONAME);
    if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(stream, &memory);
    if (FAILED(hr)) return hr;
    const void* data = GlobalLock(memory);
    // The length comes from Stat because the global block may be larger than the stream's
    // contents.
    bytes = static_cast<size_t>(about.cbSize.QuadPart);
    block = data ? static_cast<uint8_t*>(guardedAlloc(bytes)) : nullptr;
    if (block) std::memcpy(block, data, bytes);
    if (data) GlobalUnlock(memory);
    return block ? S_OK : E_OUTOFMEMORY;
}

HRESULT encodeInMemory(uint8_t* rows, uint32_t width, uint32_t height, uint8_t*& block, size_t& bytes) {
    ComPointer<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory.p));
    ComPointer<IStream> stream;
    // TRUE makes the stream free its global memory on its last release, so copyOut must run while
    // the stream is alive.
    if (SUCCEEDED(hr)) hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream.p);
    ComPointer<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder.p);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.p, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encodeFrame(encoder.p, rows, width, height);
    // The frame is committed before the encoder, and only then is the file in the stream complete.
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (SUCCEEDED(hr)) hr = copyOut(stream.p, block, bytes);
    return hr;
}

}  // namespace

Status encodePng(const uint8_t* indexPixels, const uint32_t* colours, int32_t, uint32_t width, uint32_t height,
                 uint8_t*& block, size_t& bytes, int) {
    block = nullptr;
    bytes = 0;
    uint8_t* rows = bgrRows(indexPixels, colours, width, height);
    if (!rows) return statusNoMemory;
    HRESULT hr;
    {
        // The inner block ends COM only after encodeInMemory has returned and released its
        // interfaces.
        ComScope com;
        hr = encodeInMemory(rows, width, height, block, bytes);
    }
    guardedFree(rows);
    if (SUCCEEDED(hr)) return statusOk;
    guardedFree(block);
    block = nullptr;
    if (hr == E_OUTOFMEMORY) return statusNoMemory;
    // A system error keeps its own code, so that the user reads the system's text.
    return osErrorFailure(HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<uint32_t>(hr));
}
