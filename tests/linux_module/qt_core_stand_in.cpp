// Stands in for Qt's core library in the Linux module's tests: a Qt host has this
// C function in the process's global scope.
extern "C" __attribute__((visibility("default"))) const char* qVersion() { return "5.15.8"; }
