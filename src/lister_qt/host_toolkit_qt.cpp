#include "lister_qt/host_toolkit_qt.h"

#include <QApplication>
#include <QWidget>

QWidget* hostWidget(void* parent) {
    // Asked at run time by class name: a QGuiApplication or a bare
    // QCoreApplication has no widgets to hold a viewer.
    const QCoreApplication* application = QCoreApplication::instance();
    if (!parent || !application || !application->inherits("QApplication")) return nullptr;
    // Compared, not dereferenced, until it is known to be a widget.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget == parent) return widget;
    return nullptr;
}
