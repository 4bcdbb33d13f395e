// The system's words for an error code: see system_text.h.
#include "diag/system_text.h"

#include <cstdio>

// The trailing blanks and CR/LF are cut in place, with n kept as the length; when the call fails,
// n is 0 and text stays null, so nothing is trimmed or freed.
bool SystemErrorText(DWORD error, char *out, size_t size) {
    char *text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                             nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             (LPSTR)&text, 0, nullptr);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\r' || text[n - 1] == '\n'))
        text[--n] = 0;
    if (n)
        snprintf(out, size, "%s", text);
    else
        snprintf(out, size, "error %lu", (unsigned long)error);
    // The buffer was allocated by the system because of FORMAT_MESSAGE_ALLOCATE_BUFFER, so it is
    // released with LocalFree.
    if (text) LocalFree(text);
    return n > 0;
}
