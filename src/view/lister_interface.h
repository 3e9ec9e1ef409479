#pragma once
#include <cstdint>

// The host's display flags and commands that the viewer reads, the same for
// every platform's lister interface.
constexpr int lcp_fittowindow = 2;
constexpr int lcp_fitlargeronly = 0x20;
constexpr int lc_copy = 1;
constexpr int lc_newparams = 2;
constexpr int LISTPLUGIN_OK = 0;
constexpr int LISTPLUGIN_ERROR = 1;

// The record's hostFitMode for the host's flags: 1 off, 2 fit, 3 fit larger only.
inline int32_t hostFitMode(int flags) {
    if (flags & lcp_fitlargeronly) return 3;
    return (flags & lcp_fittowindow) ? 2 : 1;
}
