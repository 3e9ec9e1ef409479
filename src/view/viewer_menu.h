#pragma once
// The viewer's context menu, whichever toolkit shows it: the same switches
// as the keys with their state ticked, and a tape's or disk's steps for a
// file of several screens, greyed where no screen lies that way.
#include <cstddef>
#include <cstdint>

#include "view/viewer_actions.h"

enum class MenuKind : uint8_t { action, fit, copy, options };

struct ViewerMenuItem {
    const char* label;  // '_' before the letter that chooses it
    MenuKind kind;
    ViewerAction action;  // for MenuKind::action
    int8_t tick;          // -1 no tick; else 0 or 1
    bool enabled;
};

constexpr size_t ViewerMenuCapacity = 11;

// The items in order; how many. `fitted`: the picture is shown fitted now.
size_t viewerMenu(const ViewerState& state, bool fitted, ViewerMenuItem (&items)[ViewerMenuCapacity]);
