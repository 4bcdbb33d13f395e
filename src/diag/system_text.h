// The system's words for an error code, for the log and the outcome lines.
#pragma once

#include <cstddef>

#include "platform/windows_services.h"

// The system's text for `error` (FormatMessageA) without the blanks and line end it ends
// with, into `out` (cut to `size`); "error N" when the system has none. Result: true when the
// system had a text.
bool SystemErrorText(DWORD error, char *out, size_t size);
