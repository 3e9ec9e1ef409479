#pragma once
#include <cstdint>

#include "containers/container_screen.h"

// The pictures on a +3 disk (a DSK image with the +3DOS file system, in the
// +3's own format or a CPC system or data format): each file with a +3DOS
// header of a CODE file whose data the test accepts, in directory order,
// gathered from its blocks into `screen`. Files of other file systems and
// damaged files are passed over; data longer than the screen's room is too.
uint32_t findPlus3Pictures(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen,
                           const PictureTest& test);
