/*
 * Checks which message boxes reportStatus puts up for a given Status. Each test passes a status to
 * boxesShownFor and compares the captions and texts caught, in the order shown, with those
 * expected.
 */
#include <gtest/gtest.h>

#include "foundation/report_status.h"
#include "message_box_catcher.h"

namespace {

std::vector<CaughtBox> boxesShownFor(Status status) {
    std::vector<CaughtBox> boxes;
    MessageBoxCatcher catcher(boxes);
    reportStatus(status, nullptr);
    return boxes;
}

TEST(ReportStatus, ShowsNothingUnlessFailedAndReported) {
    EXPECT_TRUE(boxesShownFor(statusOk).empty());
    EXPECT_TRUE(boxesShownFor(statusQuietFailure).empty());
    // This status and the next each lack one of the two flags a box needs: here the failure, there
    // the wish to report. Both carry a code and a message, so a box would have had something to
    // show.
    EXPECT_TRUE(boxesShownFor(Status{StatusReport | StatusHasOsError, 2, "x"}).empty());
    EXPECT_TRUE(boxesShownFor(Status{StatusFailed | StatusHasOsError, 2, "x"}).empty());
}

TEST(ReportStatus, NoMemoryIsOneFixedBox) {
    std::vector<CaughtBox> boxes = boxesShownFor(statusNoMemory);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Mirel plugin");
    EXPECT_EQ(boxes[0].text, L"Not enough memory");
}

TEST(ReportStatus, SystemTextFirstThenTheMessage) {
    std::vector<CaughtBox> boxes = boxesShownFor(osErrorFailure(2, "Error creating window"));
    ASSERT_EQ(boxes.size(), 2u);
    // Two empty texts would compare equal below, so code 2 must have one.
    ASSERT_FALSE(systemText(2).empty());
    EXPECT_EQ(boxes[0].text, systemText(2));
    EXPECT_EQ(boxes[1].text, L"Error creating window");
    for (const CaughtBox& box : boxes) EXPECT_EQ(box.caption, L"Mirel plugin");
}

TEST(ReportStatus, MessageAloneIsOneBox) {
    std::vector<CaughtBox> boxes = boxesShownFor(reportedFailure("Error creating buffer bitmap"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Error creating buffer bitmap");
}

TEST(ReportStatus, CodeWithoutSystemTextShowsNoBoxForIt) {
    const DWORD unknown = 0x2000FFFF;
    // The test rests on this code having no system text, so that is checked first.
    ASSERT_TRUE(systemText(unknown).empty());
    EXPECT_TRUE(boxesShownFor(osErrorFailure(unknown)).empty());
    std::vector<CaughtBox> boxes = boxesShownFor(osErrorFailure(unknown, "Error saving settings."));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Error saving settings.");
}

}  // namespace
