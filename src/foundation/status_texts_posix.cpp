/*
 * Turns a failed status into the texts to show, packed from index 0, so a message without a system
 * error is texts[0].
 */
#include "foundation/status_texts.h"

#include <cstring>

int statusTexts(Status status, const char* (&texts)[2]) {
    if (!(status.flags & StatusFailed) || !(status.flags & StatusReport)) return 0;
    int count = 0;
    if (status.flags & StatusHasOsError)
        texts[count++] = status.osError == statusNoMemory.osError ? "Not enough memory" : std::strerror(int(status.osError));
    if (status.message) texts[count++] = status.message;
    return count;
}
