#pragma once
// What the viewer's keys do, whichever toolkit delivers them: the characters
// it answers, and the changes they make to the record. Zooming and saving
// need the door's window and dialogs, so the door does those itself.
#include <cstdint>

#include "view/viewer_state.h"

enum class ViewerAction : uint8_t {
    none,
    zoomIn,             // '+'
    zoomOut,            // '-'
    save,               // 'b'
    nextScreen,         // '.': a tape's or disk's next screen
    previousScreen,     // ','
    switchAttributes,   // 'I'
    switchZoomSmoothing,  // 'U'
    switchMulticolour,  // 'm' or 'M': this view only
    switchInvert,       // 'i'
    switchSmoothing,    // 'u'
};

ViewerAction actionOfCharacter(char32_t c);

// Whether the action does something now: a tape's steps only towards a
// screen there is, so that a host may use the keys otherwise.
bool actsNow(const ViewerState& state, ViewerAction action);

// The keys that move the picture.
enum class PanKey : uint8_t { left, right, up, down, home, end };

// How far a key moves the picture, in window pixels for movePicture: an
// arrow shows what lies that way, Home the top left corner, End the bottom right.
void panOfKey(PanKey key, int32_t& dx, int32_t& dy);

// How far a wheel's turn (delta: 120 a notch, up or a tilt right positive)
// moves the picture: down and up, or sideways with Shift or a tilt.
void panOfWheel(ViewerState& state, int32_t delta, bool sideways, bool shift, int32_t& dx, int32_t& dy);

// What the door must do again after applyAction.
enum class Redo : uint8_t {
    nothing,
    paint,    // paint the frame as it is, scaled another way
    frame,    // render the frame again, then paint
    picture,  // the picture changed: its flashing, its border colour, the frame, the paint
};

struct ActionOutcome {
    Redo redo;
    bool resized;        // a picture of another size: its frame must be made anew
    bool screenStepped;  // "3 / 13" shown for a moment from now
};

// Applies an action that changes the record alone (not zooming or saving).
ActionOutcome applyAction(ViewerState& state, ViewerAction action);

// The options dialog's preview of settings (or of the settings back as they
// were) in a view: what the door must do again.
ActionOutcome previewSettings(ViewerState& state, const Settings& settings);

// Which of a file's screens is shown ("3 / 13"), drawn over the picture by
// the door while screenNumberShown is set.
constexpr unsigned ScreenNumberMilliseconds = 1500;
void screenNumberText(const ViewerState& state, char (&text)[32]);
