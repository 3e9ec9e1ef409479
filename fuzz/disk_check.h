#pragma once
// What every disk reader must hold to, whatever the bytes: the count does
// not depend on the picture asked for, a picture is given only when it
// exists, and every byte the picture test is shown lies inside the image,
// or inside a room no larger than the screen's. The test touches each byte
// it is shown (so AddressSanitizer sees any stray pointer, and a room
// overrun) and answers by content, so that both answers are taken.
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DISK_CHECK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DISK_CHECK_ASAN 1
#endif
#endif
#ifdef DISK_CHECK_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "containers/container_screen.h"

namespace diskcheck {

struct Bounds {
    const uint8_t* begin;
    const uint8_t* end;
};

// The checks' own loops, kept out of the coverage and the sanitizers: they
// would cost more than the readers they check. AddressSanitizer is asked
// about the whole range at once instead, and a bad byte is then read where
// it reports it.
__attribute__((no_sanitize("address", "undefined", "coverage"))) inline uint8_t sumOf(const uint8_t* bytes,
                                                                                    uint32_t size) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}

inline void touch(const uint8_t* bytes, uint32_t size) {
#ifdef DISK_CHECK_ASAN
    if (const void* bad = __asan_region_is_poisoned(const_cast<uint8_t*>(bytes), size)) {
        const volatile uint8_t* at = static_cast<const uint8_t*>(bad);
        (void)*at;
        __builtin_trap();
    }
#else
    (void)bytes, (void)size;
#endif
}

inline bool accepts(const void* context, const uint8_t* bytes, uint32_t size, const char* extension) {
    const auto* bounds = static_cast<const Bounds*>(context);
    const bool fromImage = bytes >= bounds->begin && bytes < bounds->end;
    if (fromImage ? size > size_t(bounds->end - bytes) : size > ContainerScreenBytes) __builtin_trap();
    touch(bytes, size);
    const uint8_t sum = sumOf(bytes, size);
    for (int i = 0; extension[i] != 0; ++i)
        if (i >= 3) __builtin_trap();
    return size > 0 && ((sum ^ size) & 1) == 0;
}

inline bool mayAccept(const void*, const uint8_t* head, uint32_t size) {
    const uint32_t shown = size < PictureHeadBytes ? size : PictureHeadBytes;
    touch(head, shown);
    return sumOf(head, shown) % 7 != 0;
}

using Reader = uint32_t (*)(const uint8_t*, uint32_t, uint32_t, ContainerScreen&, const PictureTest&);

// Byte 0 picks the picture asked for; the rest is the image, in an exact-size copy.
inline void check(Reader read, const uint8_t* data, size_t size) {
    if (size < 1) return;
    const std::vector<uint8_t> image(data + 1, data + size);
    const uint32_t index = data[0] % 4;
    static ContainerScreen screen, first;
    const Bounds bounds{image.data(), image.data() + image.size()};
    const PictureTest test{accepts, mayAccept, &bounds};
    screen.size = 0;
    const uint32_t count = read(image.data(), static_cast<uint32_t>(image.size()), index, screen, test);
    const bool given = screen.size != 0;
    if ((index < count) != given) __builtin_trap();
    if (given && screen.stored && (screen.stored < bounds.begin || screen.size > size_t(bounds.end - screen.stored)))
        __builtin_trap();
    first.size = 0;
    if (read(image.data(), static_cast<uint32_t>(image.size()), 0, first, test) != count) __builtin_trap();
}

}  // namespace diskcheck
