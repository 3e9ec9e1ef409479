// libFuzzer target for the TR-DOS disk image's catalogue walk.
#include "containers/trdos_disk.h"
#include "disk_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    diskcheck::check(findTrdPictures, data, size);
    return 0;
}
