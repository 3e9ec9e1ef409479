/*
 * Answers the host's questions about fields from one table and turns a loaded picture into the
 * values behind them. A door loads a file, describeLoaded reduces it to a DescribedFile, and
 * contentFieldValue picks one field of that and writes it as text or a 32-bit number. The table's
 * row gives the type returned on success; negative results say why there is no value.
 * startContentModule has to run before a picture is decoded, since it fills the row offset table.
 */
#include "content/content_fields.h"

#include <cstdio>
#include <cstring>

#include "content/content_exports.h"
#include "formats/row_offset_table.h"

namespace {

// A row's position in the table is its ContentField value, so both lists must keep the same order.
struct FieldDefinition {
    const char* name;
    int type;
    const char* choices;
};

// Field indexes are the host's keys in saved column sets and searches:
// new fields go at the end.
const FieldDefinition fields[contentFieldCount] = {
    {"Layout", FieldString, ""},
    {"Width", FieldNumeric32, ""},
    {"Height", FieldNumeric32, ""},
    {"Colours", FieldNumeric32, ""},
    {"Screens", FieldNumeric32, ""},
    {"Container", FieldMultipleChoice, "Z80 snapshot|SZX snapshot|TAP tape|TZX tape|TR-DOS disk|SCL archive|+3 disk|SNA snapshot|NEX file"},
    {"Border colour", FieldString, ""},
    {"Flashes", FieldBoolean, ""},
    {"Palette", FieldMultipleChoice, "built-in|file's own|palette file"},
    {"ZX picture", FieldBoolean, ""},
};

// Copies the text cut to `capacity` bytes with its terminator.
void copyText(char* out, const char* text, int capacity) {
    if (capacity <= 0) return;
    // One byte is set aside for the terminator: "Layout" into 4 bytes becomes "Lay" and a zero.
    const size_t length = std::strlen(text), room = size_t(capacity) - 1;
    const size_t kept = length < room ? length : room;
    std::memcpy(out, text, kept);
    out[kept] = 0;
}

// Null text means the picture lacks this fact and gives FieldEmpty. A multiple choice is answered
// with the choice's text, not its number.
int textValue(void* value, int maxlen, const char* text, int type) {
    if (!text || maxlen <= 0) return FieldEmpty;
    copyText(static_cast<char*>(value), text, maxlen);
    return type;
}

int numberValue(void* value, int maxlen, uint32_t number, int type) {
    if (maxlen < int(sizeof(int32_t))) return FieldEmpty;
    const int32_t stored = int32_t(number);
    // memcpy, because the host's block need not be aligned for an int32_t.
    std::memcpy(value, &stored, sizeof stored);
    return type;
}

}  // namespace

int contentSupportedField(int index, char* name, char* units, int maxlen) {
    if (index < 0 || index >= contentFieldCount) return FieldNoMoreFields;
    copyText(name, fields[index].name, maxlen);
    copyText(units, fields[index].choices, maxlen);
    return fields[index].type;
}

int contentFieldValue(const DescribedFile& file, int index, void* value, int maxlen) {
    if (index < 0 || index >= contentFieldCount) return FieldNoSuchField;
    if (!file.readable) return FieldFileError;
    const int type = fields[index].type;
    // Answered before the test below, so a readable file that is no picture gives 0 here and
    // FieldEmpty for the other fields.
    if (index == fieldIsPicture) return numberValue(value, maxlen, file.picture ? 1 : 0, type);
    if (!file.picture) return FieldEmpty;
    const PictureFacts& f = file.facts;
    char border[8];
    // Six digits and the terminator fit the 8 bytes because the mask drops the top byte:
    // 0xFF00D7D7 gives "00D7D7".
    std::snprintf(border, sizeof border, "%06X", unsigned(f.border & 0xFFFFFF));
    switch (ContentField(index)) {
    case fieldLayout: return textValue(value, maxlen, f.layout, type);
    case fieldWidth: return numberValue(value, maxlen, f.width, type);
    case fieldHeight: return numberValue(value, maxlen, f.height, type);
    case fieldColours: return numberValue(value, maxlen, f.colours, type);
    case fieldScreens: return numberValue(value, maxlen, f.screens, type);
    case fieldContainer: return textValue(value, maxlen, f.container, type);
    case fieldBorder: return textValue(value, maxlen, f.hasBorder ? border : nullptr, type);
    case fieldFlashes: return numberValue(value, maxlen, f.flashes ? 1 : 0, type);
    case fieldPalette: return textValue(value, maxlen, paletteSourceName(f.palette), type);
    case fieldIsPicture:
    case contentFieldCount: break;
    }
    return FieldNoSuchField;
}

DescribedFile describeLoaded(ViewerState* state, Status loaded) {
    DescribedFile file{};
    // A file that is no picture, or a damaged one, was read all the same;
    // only the system's refusal (or no memory) leaves it unread.
    file.readable = !failed(loaded) || !(loaded.flags & StatusHasOsError);
    file.picture = !failed(loaded) && pictureFactsOf(*state, file.facts);
    // Loaded, yet its facts could not be had: reported as a file error rather than as no picture,
    // and so not cached.
    if (!failed(loaded) && !file.picture) file.readable = false;
    // Only now, as pictureFactsOf reads the record.
    releaseViewer(state, true);
    return file;
}

void startContentModule() {
    // A function-local static: the host's threads may ask at once.
    static const bool started = (fillRowOffsetTable(), true);
    (void)started;
}
