#include "content/content_cache.h"

#include <chrono>
#include <cstring>
#include <string>

namespace {

// Longer paths are described every time: correct, only slower.
constexpr size_t CachedPathUnits = 4096;
constexpr int64_t KeptMilliseconds = 1000;

template <class Unit>
struct CacheEntry {
    bool valid;
    Unit path[CachedPathUnits];
    FileStamp stamp;
    int64_t readAt;  // the door's clock
    DescribedFile file;
};

// Per thread, so that a host's threads never share or lock an entry, and
// plain, so that nothing runs when a thread ends or the module is unloaded.
template <class Unit>
thread_local CacheEntry<Unit> lastDescribed;

bool sameStamp(const FileStamp& a, const FileStamp& b) {
    return a.regular == b.regular && a.size == b.size && a.modified == b.modified && a.volume == b.volume &&
           a.file == b.file && a.changed == b.changed;
}

}  // namespace

int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

template <class Unit>
int cachedFieldValue(const Unit* path, int index, void* value, int maxlen, const ContentDoor<Unit>& door) {
    if (index < 0 || index >= contentFieldCount) return FieldNoSuchField;
    FileStamp stamp{};
    if (!path || !door.stamp(path, stamp)) return FieldFileError;
    if (!stamp.regular) return FieldEmpty;
    CacheEntry<Unit>& entry = lastDescribed<Unit>;
    const size_t length = std::char_traits<Unit>::length(path);
    const bool fits = length < CachedPathUnits;
    const int64_t now = door.milliseconds();
    if (entry.valid && fits && sameStamp(entry.stamp, stamp) && now - entry.readAt < KeptMilliseconds &&
        std::char_traits<Unit>::compare(entry.path, path, length + 1) == 0)
        return contentFieldValue(entry.file, index, value, maxlen);
    const DescribedFile file = door.describe(path);
    // A file not read (no memory, the system refused) is asked again next time.
    entry.valid = fits && file.readable;
    if (entry.valid) {
        std::char_traits<Unit>::copy(entry.path, path, length + 1);
        entry.stamp = stamp;
        entry.readAt = now;
        entry.file = file;
    }
    return contentFieldValue(file, index, value, maxlen);
}

template int cachedFieldValue(const char*, int, void*, int, const ContentDoor<char>&);
template int cachedFieldValue(const char16_t*, int, void*, int, const ContentDoor<char16_t>&);
