// Stands in for Qt's core library in the Linux module's tests: a Qt host has this
// C function in the process's global scope. Built once for Qt 5 and once for Qt 6.
extern "C" __attribute__((visibility("default"))) const char* qVersion() { return MIREL_QT_STAND_IN_VERSION; }
