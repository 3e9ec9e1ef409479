#include <gtest/gtest.h>

#include "container_files.h"
#include "viewer_fixture.h"

namespace {

// A tape's screens in the viewer's record, in turn, each as the same bytes
// in a screen file would show.
TEST(ContainerPicture, ATapesScreensInTurn) {
    const Bytes first = randomBytes(6912, 720), second = randomBytes(6912, 721);
    Bytes tzx = tzxHeader();
    appendStandardBlock(tzx, flagged(first));
    appendStandardBlock(tzx, flagged(second));
    PlainViewer tape(tzx);
    ASSERT_FALSE(tape.selected) << "no layout of its own";
    tape.state->file.data = tape.bytes.data();
    tape.state->file.size = static_cast<uint32_t>(tape.bytes.size());
    ASSERT_FALSE(failed(selectPicture(*tape.state)));
    tape.state->frameState = frameReady;
    EXPECT_EQ(tape.state->screenCount, 2u);
    EXPECT_FALSE(selectContainerScreen(*tape.state, 0)) << "already shown";
    for (const Bytes* screen : {&first, &second}) {
        PlainViewer plain(*screen);
        renderFrame(*plain.state, false, false);
        renderFrame(*tape.state, false, false);
        EXPECT_EQ(tape.indexPixels, plain.indexPixels);
        if (screen == &first) {
            EXPECT_TRUE(selectContainerScreen(*tape.state, 1));
        }
    }
    EXPECT_FALSE(selectContainerScreen(*tape.state, 2));
    EXPECT_EQ(tape.state->screenIndex, 1u);
}

}  // namespace
