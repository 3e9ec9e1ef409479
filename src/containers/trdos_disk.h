#pragma once
#include <cstdint>

#include "containers/container_screen.h"

// The pictures among the files of a TR-DOS disk image (.trd: a sector dump
// whose ninth sector says it is TR-DOS's) or an SCL archive ("SINCLAIR",
// the files' catalogue entries without their places, then their sectors),
// in catalogue order. A file is a picture when it takes just the sectors
// its length needs, a CODE file loads where a picture may, and the test
// accepts its bytes; deleted files, BASIC programs, arrays and streams are none. Each returns
// how many pictures there are and points `screen` at picture `index`.
uint32_t findTrdPictures(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen,
                         const PictureTest& test);
uint32_t findSclPictures(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen,
                         const PictureTest& test);
