#pragma once
#include "view/viewer_state.h"

class QWidget;

// The viewer's widget for a record whose picture is selected, a child of the
// host's container, shown. The widget owns the record from then on and frees
// it when it is deleted; null (the record still the caller's) when it cannot
// be made.
QWidget* createViewerWidgetQt(QWidget* parent, ViewerState* state);

// The viewer widget `window` is, when it is one of ours and alive; null for
// any other pointer, which is compared, never read.
QWidget* viewerWidgetQt(void* window);

// The record a viewer widget shows.
ViewerState& viewerRecordQt(QWidget* viewer);

// Redraws the viewer after the record's fit mode changed.
void refitViewerWidgetQt(QWidget* viewer);
