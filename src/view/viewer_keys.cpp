/*
 * Decides what a key press means by testing in a fixed order: pan keys, copy, the menu key, then
 * characters. The first match wins, and a press that nothing claims keeps the host role it started
 * with.
 */
#include "view/viewer_keys.h"

namespace {

// Writes `key` only on a match, so the caller's default stays otherwise.
bool panKeyOf(NamedKey named, PanKey& key) {
    switch (named) {
    case NamedKey::left: key = PanKey::left; return true;
    case NamedKey::right: key = PanKey::right; return true;
    case NamedKey::up: key = PanKey::up; return true;
    case NamedKey::down: key = PanKey::down; return true;
    case NamedKey::home: key = PanKey::home; return true;
    case NamedKey::end: key = PanKey::end; return true;
    default: return false;
    }
}

}  // namespace

KeyMeaning meaningOfKey(const ViewerState& state, const KeyPress& key) {
    KeyMeaning meaning{KeyRole::host, PanKey::left, ViewerAction::none};
    if (panKeyOf(key.named, meaning.pan)) {
        meaning.role = KeyRole::pan;
        return meaning;
    }
    // Has to come before the test that hands Control combinations to the host, or Control+C would
    // never copy.
    if (key.control && (key.character == 'c' || key.character == 'C')) {
        meaning.role = KeyRole::copy;
        return meaning;
    }
    if (key.named == NamedKey::menu) {
        meaning.role = KeyRole::menu;
        return meaning;
    }
    // Control and Alt combinations stay the host's shortcuts.
    if (key.control || key.alt) return meaning;
    // The keypad's signs zoom as the others do.
    const char32_t character = key.named == NamedKey::keypadPlus    ? U'+'
                               : key.named == NamedKey::keypadMinus ? U'-'
                                                                    : key.character;
    // The action is filled in even when it can't act now, as '.' on the last screen; the role then
    // stays host, so callers must go by the role first.
    meaning.action = actionOfCharacter(character);
    if (actsNow(state, meaning.action)) meaning.role = KeyRole::action;
    return meaning;
}
