#include <gtest/gtest.h>

#include "container_files.h"
#include "viewer_fixture.h"

namespace {

// A tape's screens in the viewer's record, in turn, each as the same bytes
// in a screen file would show: a standard screen, and a ULAplus screen (its
// palette's colours, not the user's) with its flag and checksum and without.
TEST(ContainerPicture, ATapesScreensInTurn) {
    const Bytes standard = randomBytes(6912, 720), ulaPlus = randomBytes(6976, 721), plainUlaPlus = randomBytes(6976, 722);
    Bytes tzx = tzxHeader();
    appendStandardBlock(tzx, flagged(standard));
    appendStandardBlock(tzx, flagged(ulaPlus));
    tzx.push_back(0x14);  // pure data: its payload as it is, no flag
    tzx.insert(tzx.end(), {0x57, 0x03, 0xAE, 0x06, 8, 0xE8, 0x03});
    tzx.insert(tzx.end(), {static_cast<uint8_t>(plainUlaPlus.size()), static_cast<uint8_t>(plainUlaPlus.size() >> 8), 0});
    tzx.insert(tzx.end(), plainUlaPlus.begin(), plainUlaPlus.end());
    PlainViewer tape(tzx);
    ASSERT_FALSE(tape.selected) << "no layout of its own";
    tape.state->file.data = tape.bytes.data();
    tape.state->file.size = static_cast<uint32_t>(tape.bytes.size());
    ASSERT_FALSE(failed(selectPicture(*tape.state)));
    tape.state->frameState = frameReady;
    EXPECT_EQ(tape.state->screenCount, 3u);
    EXPECT_FALSE(selectContainerScreen(*tape.state, 0)) << "already shown";
    uint32_t index = 0;
    for (const Bytes* screen : {&standard, &ulaPlus, &plainUlaPlus}) {
        PlainViewer plain(*screen);
        ASSERT_TRUE(plain.selected);
        renderFrame(*plain.state, false, false);
        renderFrame(*tape.state, false, false);
        EXPECT_EQ(tape.indexPixels, plain.indexPixels) << index;
        EXPECT_EQ(tape.rgbPixels, plain.rgbPixels) << index;
        if (++index < 3) {
            EXPECT_TRUE(selectContainerScreen(*tape.state, index));
        }
    }
    EXPECT_FALSE(selectContainerScreen(*tape.state, 3));
    EXPECT_EQ(tape.state->screenIndex, 2u);
}

}  // namespace
