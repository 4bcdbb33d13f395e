// SetErrorMode, Sleep and GetTickCount: the process's error mode, which tells the layer's
// services whether they may ask a person anything, and the plain timing calls.
#include <ctime>
#include <atomic>

#include "../core/trace.h"
#include "../win32_api.h"
#include "errors.h"

namespace {
std::atomic<UINT> error_mode{0};
}  // namespace

// Sets the mode and returns the one before. SEM_FAILCRITICALERRORS: no service of the layer
// asks a person (a password, a disk); it fails with the error instead.
UINT WINAPI SetErrorMode(UINT mode) {
    TraceLine t;
    trace_begin(&t, "SetErrorMode");
    trace_int(&t, "mode", mode);
    return (UINT)trace_end(&t, error_mode.exchange(mode));
}

bool error_mode_asks_nobody() { return (error_mode.load() & SEM_FAILCRITICALERRORS) != 0; }

// Sleeps the whole time, also across signals that interrupt the wait.
void WINAPI Sleep(DWORD milliseconds) {
    struct timespec left = {(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0) {
    }
}

// Milliseconds since an arbitrary start, wrapping at 2^32 as on Windows.
DWORD WINAPI GetTickCount(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (DWORD)((unsigned long long)now.tv_sec * 1000ULL +
                   (unsigned long long)now.tv_nsec / 1000000ULL);
}
