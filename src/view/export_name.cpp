#include "view/export_name.h"

#include <cstring>

namespace {

// Whether the text from `extension` on is `wanted` (lower case), in any case.
bool isExtension(const char16_t* extension, const char16_t (&wanted)[4]) {
    for (int i = 0; i < 4; ++i) {
        char16_t unit = extension[i];
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
        if (unit != wanted[i]) return false;
    }
    return true;
}

// Where the name's extension begins (after its dot), or -1 when it has none.
int extensionAt(const char16_t* name, int length) {
    for (int i = length - 1; i >= 0; --i) {
        if (name[i] == u'\\' || name[i] == u'/') return -1;
        if (name[i] == u'.') return i + 1;
    }
    return -1;
}

int lengthOf(const char16_t* name, int limit) {
    int length = 0;
    while (length < limit && name[length] != 0) ++length;
    return length;
}

}  // namespace

void proposeExportName(char16_t (&name)[FileNameUnits]) {
    const int at = extensionAt(name, lengthOf(name, FileNameUnits - 1));
    if (at < 0) return;
    // A name that stays the viewed file's own would offer to overwrite it
    // with one keystroke; the user types a name instead.
    if (at + 3 >= FileNameUnits || isExtension(name + at, u"bmp") || isExtension(name + at, u"png"))
        name[0] = 0;
    else
        std::memcpy(name + at, u"bmp", sizeof u"bmp");
}

ExportType exportTypeFor(const char16_t* name, uint32_t filterIndex) {
    const int at = extensionAt(name, lengthOf(name, FileNameUnits));
    if (at >= 0 && isExtension(name + at, u"png")) return ExportType::png;
    if (at >= 0 && isExtension(name + at, u"bmp")) return ExportType::bmp;
    return filterIndex == 2 ? ExportType::png : ExportType::bmp;
}
