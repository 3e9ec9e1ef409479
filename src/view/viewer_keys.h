#pragma once
// A key press as the viewer reads it, whichever toolkit delivers it: the
// door names the keys that carry no character of their own and gives the
// others' character; what the key means is decided here, once for every door.
#include <cstdint>

#include "view/viewer_actions.h"

enum class NamedKey : uint8_t { other, left, right, up, down, home, end, menu, keypadPlus, keypadMinus };

struct KeyPress {
    NamedKey named;
    char32_t character;  // the key's letter without Control (its lower case for Control+letter)
    bool control;
    bool alt;
};

enum class KeyRole : uint8_t {
    host,    // not the viewer's: the host's shortcut
    pan,     // moves the picture (`pan`)
    copy,    // puts the picture on the clipboard
    menu,    // opens the viewer's menu
    action,  // `action`, which actsNow allows
};

struct KeyMeaning {
    KeyRole role;
    PanKey pan;
    ViewerAction action;
};

KeyMeaning meaningOfKey(const ViewerState& state, const KeyPress& key);
