#pragma once
class QWidget;

// The host's parent as a QWidget, when the process is a Qt Widgets
// application and `parent` is one of its live widgets; null otherwise, the
// pointer never read: in any other host it is no QWidget, and a door that
// made a QApplication there would take the process's event loop.
QWidget* hostWidget(void* parent);
