// The viewer's keys, whichever toolkit delivers them: which character does
// what, when a step through a file's screens acts, and what each change
// asks the door to do again.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "disk_files.h"
#include "view/viewer_actions.h"
#include "viewer_fixture.h"

namespace {

// Case matters letter by letter: 'b' saves but 'B' does nothing, 'i' and 'I' are different
// switches, and 'm' and 'M' are the same one.
TEST(ViewerActions, TheCharactersAnswered) {
    const struct {
        char32_t c;
        ViewerAction action;
    } cases[] = {
        {'+', ViewerAction::zoomIn},          {'-', ViewerAction::zoomOut},
        {'b', ViewerAction::save},            {'.', ViewerAction::nextScreen},
        {',', ViewerAction::previousScreen},  {'I', ViewerAction::switchAttributes},
        {'U', ViewerAction::switchZoomSmoothing}, {'m', ViewerAction::switchMulticolour},
        {'M', ViewerAction::switchMulticolour}, {'i', ViewerAction::switchInvert},
        {'u', ViewerAction::switchSmoothing}, {'B', ViewerAction::none},
        {'x', ViewerAction::none},            {0, ViewerAction::none},
        {U'\u0131', ViewerAction::none},  // dotless i: no 'i' by a narrowing
    };
    // The cast makes a failure print the character's code as a number.
    for (const auto& c : cases) EXPECT_EQ(actionOfCharacter(c.c), c.action) << uint32_t(c.c);
}

// Each switch flips its own field, once, and asks for what that field needs.
TEST(ViewerActions, SwitchesAndWhatTheyRedo) {
    PlainViewer viewer(randomBytes(6912, 750));
    ViewerState& state = *viewer.state;
    const struct {
        ViewerAction action;
        // A row sets one of the two member pointers and leaves the other null, which tells the
        // loop whether the switch lives in the viewer's state or in its settings.
        bool ViewerState::*field;
        bool Settings::*setting;
        Redo redo;
        bool dirty;
    } cases[] = {
        {ViewerAction::switchAttributes, &ViewerState::showAttributes, nullptr, Redo::picture, false},
        {ViewerAction::switchInvert, &ViewerState::invert, nullptr, Redo::frame, false},
        {ViewerAction::switchZoomSmoothing, nullptr, &Settings::filterZoom, Redo::paint, true},
        {ViewerAction::switchSmoothing, nullptr, &Settings::filterSmooth, Redo::frame, true},
        {ViewerAction::switchMulticolour, nullptr, &Settings::multicolorInColor, Redo::picture, false},
    };
    for (const auto& c : cases) {
        // A reference, not a copy: after applyAction it reads the field as the action left it,
        // while `before` keeps the old value.
        bool& value = c.field ? state.*c.field : state.settings.*c.setting;
        const bool before = value;
        // Cleared for each row, or the mark left by switchSmoothing would still stand when
        // switchMulticolour is checked for leaving it alone.
        state.settingsDirty = false;
        EXPECT_TRUE(actsNow(state, c.action));
        const ActionOutcome outcome = applyAction(state, c.action);
        EXPECT_EQ(value, !before) << int(c.action);
        EXPECT_EQ(outcome.redo, c.redo) << int(c.action);
        EXPECT_FALSE(outcome.resized || outcome.screenStepped) << int(c.action);
        EXPECT_EQ(state.settingsDirty, c.dirty) << int(c.action) << ": only what the options dialog keeps is saved";
    }
    EXPECT_FALSE(actsNow(state, ViewerAction::nextScreen)) << "a plain picture has no screens to step to";
    EXPECT_FALSE(actsNow(state, ViewerAction::none));
}

// Steps act only towards a screen there is; a picture of another size asks
// for a new frame and shows the picture's middle again.
TEST(ViewerActions, StepsThroughAFilesScreens) {
    // 82176 bytes are 320 * 256 + 256. The disk below holds them as two entries, 255 * 256 = 65280
    // bytes and the remaining 16896, because a TR-DOS entry counts its sectors in one byte.
    const Bytes wide = randomBytes(82176, 754);
    Bytes chrCells = randomBytes(7 + 32 * 10 * 8, 755);
    const uint8_t chrHeader[] = {'c', 'h', 'r', '$', 32, 10, 8};
    // The header replaces the first seven random bytes: 32 columns and 10 rows of 8-pixel cells
    // make 256 x 80.
    std::copy(std::begin(chrHeader), std::end(chrHeader), chrCells.begin());
    // Six entries but five pictures, as both "wide" entries make one. The type letter and the two
    // bytes of the next field spell a longer extension: 's' with 'l' and '2', or with 'l' and 'r'.
    const Bytes disk = trdImage({
        {"screen", 'C', 16384, 6912, randomBytes(6912, 751)},
        {"wide", 's', 'l' | '2' << 8, 0, Bytes(wide.begin(), wide.begin() + 255 * 256), 255},
        {"wide", '0', 0, 82176 - 255 * 256, Bytes(wide.begin() + 255 * 256, wide.end())},
        {"lores", 's', 'l' | 'r' << 8, 12288, randomBytes(12288, 752)},
        {"screen2", 'C', 16384, 6912, randomBytes(6912, 753)},
        {"cells", 'C', 16384, 7 + 32 * 10 * 8, chrCells},  // 256 x 80: another height alone
    });
    PlainViewer viewer(disk);
    ViewerState& state = *viewer.state;
    // The state only points into the viewer's bytes, so these must not be reallocated while the
    // steps run.
    state.file.data = viewer.bytes.data();
    state.file.size = static_cast<uint32_t>(viewer.bytes.size());
    ASSERT_FALSE(failed(selectPicture(state)));
    ASSERT_EQ(state.screenCount, 5u);
    EXPECT_FALSE(actsNow(state, ViewerAction::previousScreen)) << "none before the first";
    // Applying a step that actsNow turns down is harmless: it asks for nothing to be redone.
    EXPECT_EQ(applyAction(state, ViewerAction::previousScreen).redo, Redo::nothing);
    // `resized` compares a screen with the one just left. The sizes run 256 x 192, 320 x 256, 256
    // x 192, 256 x 192, 256 x 80, so 2 to 3 keeps the size and 3 to 4 changes the height alone.
    const struct {
        ViewerAction action;
        uint32_t index;
        bool resized;
    } steps[] = {
        {ViewerAction::nextScreen, 1, true},  // 320 x 256
        {ViewerAction::nextScreen, 2, true},  // LoRes is shown at the screen's size
        {ViewerAction::nextScreen, 3, false},
        {ViewerAction::nextScreen, 4, true},
        {ViewerAction::previousScreen, 3, true},
        {ViewerAction::previousScreen, 2, false},
        {ViewerAction::previousScreen, 1, true},
        {ViewerAction::previousScreen, 0, true},
    };
    for (const auto& s : steps) {
        // Non-zero, so that a pan reset to the middle differs from one left in place; the flag is
        // cleared so that the step itself must set it.
        state.panX = state.panY = 5;
        state.screenNumberShown = false;
        ASSERT_TRUE(actsNow(state, s.action));
        const ActionOutcome outcome = applyAction(state, s.action);
        EXPECT_EQ(state.screenIndex, s.index);
        EXPECT_EQ(outcome.redo, Redo::picture);
        EXPECT_TRUE(outcome.screenStepped && state.screenNumberShown);
        EXPECT_EQ(outcome.resized, s.resized);
        EXPECT_EQ(state.panX, s.resized ? 0 : 5) << "the same size keeps the place";
        EXPECT_EQ(state.panY, s.resized ? 0 : 5);
        EXPECT_EQ(actsNow(state, ViewerAction::nextScreen), s.index < 4) << "none past the last";
        // The refused step must also leave the index at 4: the next row steps back and expects 3.
        if (s.index == 4) {
            EXPECT_EQ(applyAction(state, ViewerAction::nextScreen).redo, Redo::nothing);
        }
    }
}

}  // namespace
