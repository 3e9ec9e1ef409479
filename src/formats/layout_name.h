#pragma once
#include "formats/format.h"

// What the layout a format object reads is called, for those who tell it
// ("standard screen", "Next Layer 2 320x256, 9-bit palette").
const char* layoutName(const Format& format);

// What holds the screen a format reads out of a whole snapshot ("SNA
// snapshot"), as a container's screen says what holds it; null for others.
const char* snapshotName(const Format& format);

// The layout of the screen itself: a snapshot's is a standard screen.
const char* screenLayoutName(const Format& format);
