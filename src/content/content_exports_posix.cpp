// The content functions as Double Commander on Linux calls them: paths are
// the file system's bytes, and every call returns a value, never throws.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "content/content_cache.h"
#include "content/content_exports.h"
#include "formats/detect_string.h"
#include "foundation/guarded_heap.h"
#include "view/load_picture.h"

namespace {

// stat follows a symbolic link, so the stamp is the target's. On failure `stamp` is left as it
// was, and cachedFieldValue answers FieldFileError.
bool stampAt(const char* path, FileStamp& stamp) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    stamp.regular = S_ISREG(status.st_mode);
    stamp.size = uint64_t(status.st_size);
    // Seconds and nanoseconds join into one count, so two writes within a second can still differ:
    // 5 s and 7 ns give 5000000007.
    stamp.modified = int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.volume = uint64_t(status.st_dev);
    stamp.file = uint64_t(status.st_ino);
    stamp.changed = int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return true;
}

// An early return leaves `readable` false: the fields come out as file errors and the cache keeps
// nothing. Otherwise describeLoaded takes over `state` and frees it.
DescribedFile describeAt(const char* path) {
    if (access(path, R_OK) != 0) return DescribedFile{};
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) return DescribedFile{};
    state->settings = describingSettings();
    return describeLoaded(state, loadPictureFile(*state, path));
}

const ContentDoor<char> door{stampAt, describeAt, steadyMilliseconds};

}  // namespace

int ContentGetDetectString(char* detectString, int maxlen) {
    // The longer string is tried first. Each is copied whole or not at all; when neither fits, the
    // host's buffer is left untouched.
    if (detectString && maxlen >= int(sizeof ExtendedDetectString))
        std::memcpy(detectString, ExtendedDetectString, sizeof ExtendedDetectString);
    else if (detectString && maxlen >= int(sizeof DetectString))
        std::memcpy(detectString, DetectString, sizeof DetectString);
    return 0;
}

int ContentGetSupportedField(int fieldIndex, char* fieldName, char* units, int maxlen) {
    return contentSupportedField(fieldIndex, fieldName, units, maxlen);
}

void ContentSetDefaultParams(ContentDefaultParams*) { startContentModule(); }

int ContentGetValue(char* fileName, int fieldIndex, int, void* fieldValue, int maxlen, int) {
    // Started here too, for a host that asks for a value before it calls ContentSetDefaultParams.
    startContentModule();
    return cachedFieldValue<char>(fileName, fieldIndex, fieldValue, maxlen, door);
}
