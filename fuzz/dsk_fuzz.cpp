// libFuzzer target for the DSK image and the +3DOS file system in it.
#include "containers/plus3_disk.h"
#include "disk_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    diskcheck::check(findPlus3Pictures, data, size);
    return 0;
}
