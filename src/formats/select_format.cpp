/*
 * Chooses which picture format class reads a block of bytes. A table pairs each class's
 * constructor with a cheap test on size or leading bytes; entries that pass are built in place,
 * attached to the bytes and asked by detect for a score, and the highest score stays in the
 * caller's storage. Classes the file extension names go first, and the rest are tried only when
 * none of those scored above zero. A detect that fails, as opposed to scoring zero, ends the
 * search with its status. The constructors below the table take no part in it; they suit
 * selectFormatOf, which tries one given class alone.
 */
#include "formats/select_format.h"

#include <cstring>

#include "formats/attributed_format.h"
#include "formats/format_3color.h"
#include "formats/format_attributes_only.h"
#include "formats/format_bsp.h"
#include "formats/format_chr.h"
#include "formats/format_chx.h"
#include "formats/format_font.h"
#include "formats/format_hlr.h"
#include "formats/format_multiartist.h"
#include "formats/format_nex.h"
#include "formats/format_next.h"
#include "formats/format_paintbrush.h"
#include "formats/format_profi.h"
#include "formats/format_sam.h"
#include "formats/format_sevenup.h"
#include "formats/format_sna.h"
#include "formats/format_sscii.h"
#include "formats/format_standard.h"
#include "formats/format_stl.h"
#include "formats/format_sxg.h"
#include "formats/format_timex_hires.h"
#include "formats/format_ulanext.h"

template <class Class>
static Format* constructIn(FormatStorage& storage) {
    // All classes share one fixed buffer of 96 bytes, so a class that gains too many fields stops
    // the build here instead of writing past the buffer.
    static_assert(sizeof(Class) <= FormatStorageBytes, "FormatStorage too small");
    static_assert(alignof(Class) <= alignof(FormatStorage), "FormatStorage under-aligned");
    // Placement new allocates nothing, and no code here runs a destructor: an object is detached
    // or simply built over, so a class must not rely on its destructor.
    return new (storage.bytes) Class();
}

// An entry with a size leaves mayTake null and takes exactly that many bytes; one with size 0 must
// supply mayTake, which is then called without a null check. Order settles ties, because a later
// class must score strictly higher to replace an earlier one. Entries may share an extension, as
// the nxi and slr ones do.
const FormatChoice formatChoices[] = {
    {constructIn<Format_Standard>, "", false, 0, Format_Standard::mayTake},
    {constructIn<Format_3Color>, "", false, 18432},
    {constructIn<Format_Gigascreen>, "", false, Gigascreen.bytes},
    {constructIn<Format_SNA>, "", false, 0, Format_SNA::mayTake},
    {constructIn<Format_Multitech>, "", false, Multitech.bytes},
    {constructIn<Format_TimexMulticolor>, "shc", false, TimexMulticolor.bytes},
    {constructIn<Format_LinearMulticolor>, "", false, LinearMulticolor.bytes},
    {constructIn<Format_Multicolor8x2>, "", false, Multicolor8x2.bytes},
    {constructIn<Format_Multicolor8x4>, "", false, Multicolor8x4.bytes},
    {constructIn<Format_UlaPlus>, "", false, UlaPlus.bytes},
    {constructIn<Format_UlaPlusMulticolor>, "", false, UlaPlusMulticolor.bytes},
    {constructIn<Format_BorderScreen>, "", false, BorderScreen.bytes},
    {constructIn<Format_BorderMulticolor>, "", false, BorderMulticolor.bytes},
    {constructIn<Format_TimexHiRes>, "", false, 2 * 6144 + 1},
    {constructIn<Format_MultiArtist>, "", false, 0, Format_MultiArtist::mayTake},
    {constructIn<Format_AttributesOnly>, "atr", true, 768},
    {constructIn<Format_HiResGigascreen>, "", false, 2 * (2 * 6144 + 1)},
    {constructIn<Format_Chr>, "", false, 0, Format_Chr::mayTake},
    {constructIn<Format_Bsp>, "", false, 0, Format_Bsp::mayTake},
    {constructIn<Format_Sxg>, "", false, 0, Format_Sxg::mayTake},
    {constructIn<Format_NextLayer2>, "", false, NextLayer2.bytes},
    {constructIn<Format_NextLayer2PaletteFirst>, "nxi", false, NextLayer2PaletteFirst.bytes},
    {constructIn<Format_NextLayer2Palette8>, "", false, NextLayer2Palette8.bytes},
    // Where the extension names neither place of a palette, or its place holds
    // none, the other place is tried (.nxi puts it first, .sl2 after the pixels).
    {constructIn<Format_NextLayer2Palette9>, "sl2", false, NextLayer2Palette9.bytes},
    {constructIn<Format_Next320>, "", false, Next320.bytes},
    {constructIn<Format_Next640>, "", false, Next640.bytes},
    {constructIn<Format_Next320Palette8>, "", false, Next320Palette8.bytes},
    {constructIn<Format_Next320Palette9>, "", false, Next320Palette9.bytes},
    {constructIn<Format_Next640Palette8>, "", false, Next640Palette8.bytes},
    {constructIn<Format_Next640Palette9>, "", false, Next640Palette9.bytes},
    // Without a name the palette after the pixels is tried first at these sizes.
    {constructIn<Format_Next320PaletteFirst>, "nxi", false, Next320PaletteFirst.bytes},
    {constructIn<Format_Next640PaletteFirst>, "nxi", false, Next640PaletteFirst.bytes},
    {constructIn<Format_NextLoRes>, "slr", true, NextLoRes.bytes},
    {constructIn<Format_NextLoResPalette9>, "slr", true, NextLoResPalette9.bytes},
    {constructIn<Format_NextHiRes>, "shr", true, 2 * 6144},
    {constructIn<Format_UlaNext>, "", false, 0, Format_UlaNext::mayTake},
    // Fonts and SAM screens have nothing of their own but the name.
    {constructIn<Format_Font8>, "ch8", true, 0, Format_Font::mayTake},
    {constructIn<Format_Font6>, "ch6", true, 0, Format_Font::mayTake},
    {constructIn<Format_Font4>, "ch4", true, 0, Format_Font::mayTake},
    {constructIn<Format_SamScreen>, "ssx", true, 0, Format_SamScreen::mayTake},
    {constructIn<Format_Stl>, "stl", true, StlBytes},
    {constructIn<Format_Hlr>, "hlr", false, HlrBytes},
    {constructIn<Format_Sscii>, "zxs", false, SsciiBytes},
    {constructIn<Format_Profi>, "grf", false, ProfiBytes},
    {constructIn<Format_Paintbrush>, "zxp", false, 0, Format_Paintbrush::mayTake},
    {constructIn<Format_Chx>, "chx", false, 0, Format_Chx::mayTake},
    {constructIn<Format_SevenuP>, "sev", false, 0, Format_SevenuP::mayTake},
};
// Counted here because the header declares the array without its length.
const int formatChoiceCount = sizeof(formatChoices) / sizeof(formatChoices[0]);

const FormatConstructor machineHiColourFormat = constructIn<Format_MachineHiColour>;
const FormatConstructor machineUlaPlusFormat = constructIn<Format_MachineUlaPlus>;
const FormatConstructor machineUlaPlusHiColourFormat = constructIn<Format_MachineUlaPlusHiColour>;
const FormatConstructor nexLayer2Format = constructIn<Format_NexLayer2>;
const FormatConstructor nexLoResFormat = constructIn<Format_NexLoRes>;
const FormatConstructor nex320Format = constructIn<Format_Nex320>;
const FormatConstructor nex640Format = constructIn<Format_Nex640>;

// The object is built straight into `storage`, over whatever was there, so an object still
// attached in it must be detached by the caller first.
Status selectFormatOf(FormatConstructor constructor, const uint8_t* bytes, size_t count, const Settings& settings,
                      FormatStorage& storage) {
    Format* format = constructor(storage);
    format->attach(bytes, count);
    int32_t score = 0;
    const Status status = format->detect(settings, score);
    if (failed(status)) return status;
    if (score > 0) return statusOk;
    // The class declined, so its object lets go of the bytes before the caller gets `storage`
    // back.
    format->detach();
    return statusQuietFailure;
}

namespace {

// The match is exact and case-sensitive, so `extension` must already be lower case. Comparing
// first letters spares most of the strcmp calls.
bool names(const char* extensions, const char* extension) {
    return extension[0] != 0 && extensions[0] == extension[0] && std::strcmp(extensions, extension) == 0;
}

// Most files offered (a disk's every file) are no picture: they are turned
// away before any class is made.
bool mayTake(const FormatChoice& choice, const uint8_t* bytes, size_t count) {
    // Size is tested first because mayTake is null in the entries that have one. A 768-byte file
    // passes the AttributesOnly entry on its size alone, with no byte read.
    return choice.size != 0 ? choice.size == count : choice.mayTake(bytes, count);
}

// Tries the class on the bytes and keeps it in `storage` when it scores
// above bestScore.
Status tryChoice(const FormatChoice& choice, const uint8_t* bytes, size_t count, const Settings& settings,
                 FormatStorage& storage, int32_t& bestScore) {
    FormatStorage candidate;
    // Until a class has scored, `storage` holds nothing worth keeping, so the object is built
    // there and needs no copy. Afterwards it is built in `candidate`, so that a loser cannot
    // overwrite the best so far.
    Format* format = choice.construct(bestScore > 0 ? candidate : storage);
    format->attach(bytes, count);
    int32_t score = 0;
    const Status status = format->detect(settings, score);
    if (failed(status)) {
        // A failure ends the whole search, so the best so far is let go too.
        if (bestScore > 0) formatIn(storage)->detach();
        bestScore = 0;
        return status;
    }
    // A tie keeps the earlier class: with bestScore 40, a score of 40 changes nothing and 41
    // replaces it. With bestScore 0, a score of 0 is a refusal.
    if (score <= bestScore) return statusOk;
    if (bestScore > 0) {
        // The old best must be detached before the copy overwrites it. The candidate is not
        // detached afterwards, since its attachment now belongs to the copy in `storage`.
        formatIn(storage)->detach();
        // Format objects hold no pointer into themselves, so a byte copy moves them.
        std::memcpy(storage.bytes, candidate.bytes, FormatStorageBytes);
    }
    bestScore = score;
    return statusOk;
}

}  // namespace

Status selectNamedFormat(const uint8_t* bytes, size_t count, const Settings& settings, const char* extension,
                         FormatStorage& storage) {
    // One look at the table: a layout the extension names beats any other
    // the bytes fit, so the others are tried, in order, only when it does not
    // take them.
    const FormatChoice* others[sizeof formatChoices / sizeof formatChoices[0]];
    // `others` has a slot for every table entry and each entry is added at most once, so this
    // count cannot run past its end.
    int otherCount = 0;
    int32_t bestScore = 0;
    for (const FormatChoice& choice : formatChoices) {
        if (!mayTake(choice, bytes, count)) continue;
        if (!names(choice.extension, extension)) {
            // A namedOnly class that the extension does not name is dropped for good: 768 bytes
            // with the extension scr are never tried as AttributesOnly, while atr tries it in this
            // first pass.
            if (!choice.namedOnly) others[otherCount++] = &choice;
            continue;
        }
        const Status status = tryChoice(choice, bytes, count, settings, storage, bestScore);
        if (failed(status)) return status;
    }
    if (bestScore > 0) return statusOk;
    for (int i = 0; i < otherCount; ++i) {
        // bestScore is still 0 here, so the named classes that refused do not affect this contest.
        const Status status = tryChoice(*others[i], bytes, count, settings, storage, bestScore);
        if (failed(status)) return status;
    }
    return bestScore > 0 ? statusOk : statusQuietFailure;
}

bool anyFormatMayTake(const uint8_t* head, size_t count) {
    // No extension is known here, so namedOnly entries count as well: true means only that some
    // class might take the bytes. `count` is the whole file's size, even when `head` holds just
    // its first bytes.
    for (const FormatChoice& choice : formatChoices)
        if (mayTake(choice, head, count)) return true;
    return false;
}

Status selectFormat(const uint8_t* bytes, size_t count, const Settings& settings, FormatStorage& storage) {
    return selectNamedFormat(bytes, count, settings, "", storage);
}
