#include "formats/select_format.h"

#include <cstring>

#include "formats/attributed_format.h"
#include "formats/format_3color.h"
#include "formats/format_multiartist.h"
#include "formats/format_sna.h"
#include "formats/format_standard.h"
#include "formats/format_timex_hires.h"

template <class Class>
static Format* constructIn(FormatStorage& storage) {
    static_assert(sizeof(Class) <= FormatStorageBytes, "FormatStorage too small");
    static_assert(alignof(Class) <= alignof(FormatStorage), "FormatStorage under-aligned");
    return new (storage.bytes) Class();
}

const FormatConstructor formatConstructors[] = {
    constructIn<Format_Standard>,   constructIn<Format_3Color>,   constructIn<Format_Gigascreen>,
    constructIn<Format_SNA>,        constructIn<Format_Multitech>, constructIn<Format_TimexMulticolor>,
    constructIn<Format_LinearMulticolor>, constructIn<Format_Multicolor8x2>, constructIn<Format_Multicolor8x4>,
    constructIn<Format_UlaPlus>,    constructIn<Format_UlaPlusMulticolor>, constructIn<Format_BorderScreen>,
    constructIn<Format_BorderMulticolor>, constructIn<Format_TimexHiRes>, constructIn<Format_MultiArtist>,
};
const int formatConstructorCount = sizeof(formatConstructors) / sizeof(formatConstructors[0]);

const FormatConstructor machineHiColourFormat = constructIn<Format_MachineHiColour>;
const FormatConstructor machineUlaPlusFormat = constructIn<Format_MachineUlaPlus>;
const FormatConstructor machineUlaPlusHiColourFormat = constructIn<Format_MachineUlaPlusHiColour>;

Status selectFormatOf(FormatConstructor constructor, const uint8_t* bytes, size_t count, const Settings& settings,
                      FormatStorage& storage) {
    Format* format = constructor(storage);
    format->attach(bytes, count);
    int32_t score = 0;
    const Status status = format->detect(settings, score);
    if (failed(status)) return status;
    if (score > 0) return statusOk;
    format->detach();
    return statusQuietFailure;
}

Status selectFormat(const uint8_t* bytes, size_t count, const Settings& settings, FormatStorage& storage) {
    int32_t bestScore = 0;
    for (int i = 0; i < formatConstructorCount; ++i) {
        FormatStorage candidate;
        Format* format = formatConstructors[i](candidate);
        format->attach(bytes, count);
        int32_t score = 0;
        const Status status = format->detect(settings, score);
        if (failed(status)) {
            if (bestScore > 0) formatIn(storage)->detach();
            return status;
        }
        if (score > 0 && score > bestScore) {
            if (bestScore > 0) formatIn(storage)->detach();
            // Format objects hold no pointer into themselves, so a byte copy moves them.
            std::memcpy(storage.bytes, candidate.bytes, FormatStorageBytes);
            bestScore = score;
        }
    }
    return bestScore > 0 ? statusOk : statusQuietFailure;
}
