#include <gtest/gtest.h>

#include <cstring>

#include "foundation/guarded_heap.h"
#include "message_box_catcher.h"
#include "temp_folder.h"
#include "view/bmp.h"
#include "view/save_bmp.h"
#include "viewer_fixture.h"

namespace {

// The user at the save dialog: sees the proposed name, answers with a name
// or cancels.
struct DialogAnswer {
    // The test sets accept and chosen before the save; answerDialog fills in the other members.
    bool accept = true;
    std::wstring chosen;
    std::wstring proposed;
    OPENFILENAMEW seen{};
    int shown = 0;
};
DialogAnswer* answer;

BOOL WINAPI answerDialog(OPENFILENAMEW* dialog) {
    answer->shown++;
    answer->seen = *dialog;
    // Copied before the answer overwrites the same buffer; seen holds just the pointer to it.
    answer->proposed = dialog->lpstrFile;
    if (!answer->accept) return FALSE;
    // Cuts the name to nMaxFile units, terminator included, as the buffer holds no more.
    lstrcpynW(dialog->lpstrFile, answer->chosen.c_str(), dialog->nMaxFile);
    return TRUE;
}

class SaveBmp : public testing::Test {
protected:
    SaveBmp() : viewer(randomBytes(6912, 51)) {
        renderFrame(*viewer.state, false, false);
        setFileName(*viewer.state, u"C:\\pics\\PIC.SCR");
        answer = &dialog;
        saveFileDialog = answerDialog;
    }
    // Put back before the members go, so that no later call reaches answerDialog with a pointer to
    // a dead DialogAnswer.
    ~SaveBmp() override { saveFileDialog = GetSaveFileNameW; }

    std::vector<CaughtBox> save() {
        std::vector<CaughtBox> boxes;
        MessageBoxCatcher catcher(boxes);
        char16_t name[FileNameUnits];
        // After a cancel nothing is written and name is not read. The catcher covers both calls,
        // so a box from either is recorded.
        if (askBmpName(nullptr, *viewer.state, name)) writeBmp(nullptr, *viewer.state, name);
        return boxes;
    }

    // Encodes the same view straight to memory, so a comparison with it tests the writing and not
    // the encoding. The block belongs to the caller and is freed once copied.
    std::vector<uint8_t> expectedFile() {
        uint8_t* block = nullptr;
        size_t bytes = 0;
        const ViewerState& s = *viewer.state;
        EXPECT_FALSE(failed(encodeBmp(s.indexPixels, s.colours, s.colourCount, s.width, s.height, block, bytes)));
        std::vector<uint8_t> file(block, block + bytes);
        guardedFree(block);
        return file;
    }

    PlainViewer viewer;
    DialogAnswer dialog;
    TempFolder temp;
};

TEST_F(SaveBmp, WritesTheIndexImageUnderTheChosenName) {
    dialog.chosen = temp.path(L"out.bmp");
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(dialog.proposed, L"C:\\pics\\PIC.bmp");
    EXPECT_EQ(dialog.seen.Flags, DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOREADONLYRETURN));
    EXPECT_EQ(dialog.seen.nMaxFile, 260u);
    EXPECT_STREQ(dialog.seen.lpstrDefExt, L"bmp");
    EXPECT_EQ(dialog.seen.lpstrFilter, nullptr);
    std::vector<uint8_t> written = readBytes(temp.path(L"out.bmp"));
    // 14 + 40 bytes of headers, 16 colours of 4 bytes, and 192 rows of 128 bytes at two pixels a
    // byte: 118 + 24576 = 24694.
    EXPECT_EQ(written.size(), 24694u);
    EXPECT_EQ(written, expectedFile());
}

TEST_F(SaveBmp, ReplacesAnExistingFile) {
    dialog.chosen = temp.path(L"old.bmp");
    // Longer than the new file, so a save that did not cut the old one would leave 75306 bytes of
    // it at the end.
    writeBytes(dialog.chosen, std::vector<uint8_t>(100000, 1));
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(readBytes(dialog.chosen), expectedFile());
}

TEST_F(SaveBmp, CancelWritesAndShowsNothing) {
    dialog.accept = false;
    dialog.chosen = temp.path(L"never.bmp");
    EXPECT_TRUE(save().empty());
    // Shows that the dialog was reached; without this, a save that never asked would pass too.
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_FALSE(fileExists(dialog.chosen));
}

TEST_F(SaveBmp, ProposedNames) {
    struct Case {
        const char16_t* fileName;
        const wchar_t* proposed;
    } cases[] = {
        {u"C:\\A.B\\SCREEN", L"C:\\A.B\\SCREEN"},
        {u"C:\\X\\PIC.", L"C:\\X\\PIC.bmp"},
        {u"C:\\X\\a.b.scr", L"C:\\X\\a.b.bmp"},
    };
    dialog.accept = false;
    for (const Case& c : cases) {
        setFileName(*viewer.state, c.fileName);
        save();
        EXPECT_EQ(dialog.proposed, c.proposed);
    }
}

TEST_F(SaveBmp, UnopenableNameShowsTheSystemsText) {
    dialog.chosen = temp.path(L"no such folder\\x.bmp");
    std::vector<CaughtBox> boxes = save();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, systemText(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(boxes[0].caption, L"Mirel plugin");
}

// /tmp/mirel-full is a 16 KiB file system (made by tools/setup.sh): the
// 24694-byte BMP cannot be written whole.
TEST_F(SaveBmp, FailedWriteLeavesNoFileBehind) {
    dialog.chosen = L"Z:\\tmp\\mirel-full\\full.bmp";
    // Without the folder the save would fail with another error than the full disk's.
    ASSERT_TRUE(fileExists(L"Z:\\tmp\\mirel-full")) << "run tools/setup.sh to make the full disk";
    std::vector<CaughtBox> boxes = save();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, systemText(ERROR_DISK_FULL));
    EXPECT_FALSE(fileExists(dialog.chosen));
}

}  // namespace
