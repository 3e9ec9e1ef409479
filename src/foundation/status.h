#pragma once
#include <cstdint>

// The result of every operation that can fail. Success is StatusFailed clear,
// whatever else the record holds.
struct Status {
    uint32_t flags;
    uint32_t osError;     // Windows error code; meaningful only with StatusHasOsError
    const char* message;  // constant ANSI text, never freed
};

constexpr uint32_t StatusFailed = 1;
constexpr uint32_t StatusHasOsError = 2;
constexpr uint32_t StatusReport = 4;

constexpr Status statusOk{0, 0, nullptr};
constexpr Status statusQuietFailure{StatusFailed, 0, nullptr};
constexpr Status statusNoMemory{StatusFailed | StatusHasOsError | StatusReport, 8, nullptr};

inline bool failed(Status s) { return (s.flags & StatusFailed) != 0; }

inline Status reportedFailure(const char* message) {
    return Status{StatusFailed | StatusReport, 0, message};
}

inline Status osErrorFailure(uint32_t osError, const char* message = nullptr) {
    return Status{StatusFailed | StatusHasOsError | StatusReport, osError, message};
}
