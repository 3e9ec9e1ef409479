#pragma once
#include <gtk/gtk.h>

#include "view/viewer_state.h"

// The viewer's widget for a record whose picture is selected, put in the
// host's container and shown. The widget owns the record from then on and
// frees it when it is destroyed; null (the record still the caller's) when
// it cannot be made.
GtkWidget* createViewerWidget(GtkWidget* parent, ViewerState* state);

// The record a widget of ours shows; null for any other widget.
ViewerState* widgetRecord(GtkWidget* widget);

// Redraws the widget after the record's fit mode changed.
void refitViewerWidget(GtkWidget* widget);
