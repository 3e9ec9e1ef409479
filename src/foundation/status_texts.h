#pragma once
#include "foundation/status.h"

// The title of every box that tells a failure.
constexpr char ErrorBoxCaption[] = "Mirel plugin";

// What a failed, reportable Status tells the user on Linux, each text in a
// box of its own: the system's text for its error (or "Not enough memory"),
// then its message. The count of texts; none for anything else.
int statusTexts(Status status, const char* (&texts)[2]);
