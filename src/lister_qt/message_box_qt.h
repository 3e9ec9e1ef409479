#pragma once
#include "foundation/status.h"

class QWidget;

// Shows a failed, reportable Status in error boxes over the widget's window
// (see statusTexts). Anything else shows nothing. A box runs an event loop.
void showStatusQt(Status status, QWidget* owner);

// Shows one error box with the caption "Mirel plugin"; tests answer it in
// place of the user.
using ErrorBoxQt = void (*)(QWidget* owner, const char* text);
extern ErrorBoxQt showErrorBoxQt;
