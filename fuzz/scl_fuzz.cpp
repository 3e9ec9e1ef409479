// libFuzzer target for the SCL archive's catalogue walk.
#include "containers/trdos_disk.h"
#include "disk_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    diskcheck::check(findSclPictures, data, size);
    return 0;
}
