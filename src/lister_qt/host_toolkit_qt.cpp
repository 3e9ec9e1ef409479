#include "lister_qt/host_toolkit_qt.h"

#include <QApplication>
#include <QWidget>

QWidget* hostWidget(void* parent) {
    // Only a QApplication has widgets: without one (no Qt application, or a
    // QGuiApplication or QCoreApplication alone) the list is empty. The
    // pointer is compared, not dereferenced, until it is known to be one.
    if (!parent) return nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget == parent) return widget;
    return nullptr;
}
