#pragma once
// The file managers' columns and search fields: what each is called, its
// type as the content interface numbers them, and its value for a file.
#include <cstdint>

#include "foundation/status.h"
#include "view/picture_facts.h"

// The content interface's field types and value results.
constexpr int FieldNoMoreFields = 0;
constexpr int FieldNumeric32 = 1;
constexpr int FieldBoolean = 6;
constexpr int FieldMultipleChoice = 7;
constexpr int FieldString = 8;
constexpr int FieldNoSuchField = -1;
constexpr int FieldFileError = -2;
constexpr int FieldEmpty = -3;

enum ContentField : int {
    fieldLayout,
    fieldWidth,
    fieldHeight,
    fieldColours,
    fieldScreens,
    fieldContainer,
    fieldBorder,
    fieldFlashes,
    fieldPalette,
    fieldIsPicture,
    contentFieldCount,
};

// What a door found in one file.
struct DescribedFile {
    bool readable;  // else every field is a file error
    bool picture;   // Mirel shows it; `facts` then tell it
    PictureFacts facts;
};

// The host's question for field `index`: its name and, for a multiple
// choice, its choices joined by '|' in `units`; each cut to `maxlen` bytes
// with the terminator. The field's type, or FieldNoMoreFields past the last.
int contentSupportedField(int index, char* name, char* units, int maxlen);

// Field `index` of the file into the host's `value` block of `maxlen` bytes:
// the field's type, or FieldEmpty, FieldFileError, FieldNoSuchField.
int contentFieldValue(const DescribedFile& file, int index, void* value, int maxlen);

// The file a door loaded into a record from the guarded heap (as
// loadPictureFile leaves it), described; the record is released and freed.
DescribedFile describeLoaded(ViewerState* state, Status loaded);
