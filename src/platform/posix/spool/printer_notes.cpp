// Notes on missing printers: see printer_notes.h.
#include "spool/printer_notes.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "user/terminal_text.h"

namespace {

// Keys already noted. A run looks up a handful of printers; past this many, notes are no
// longer held back (repeating a note is better than losing one).
const int NOTED_MAX = 32;
const size_t KEY_SIZE = 160;
char noted[NOTED_MAX][KEY_SIZE];
int noted_count = 0;

// True when `key` was noted before; otherwise remembers it (cut to KEY_SIZE - 1 bytes, so two
// very long keys with the same beginning count as one).
bool seen_before(const char *key) {
    for (int i = 0; i < noted_count; i++)
        if (strncmp(noted[i], key, KEY_SIZE - 1) == 0) return true;
    if (noted_count < NOTED_MAX) snprintf(noted[noted_count++], KEY_SIZE, "%s", key);
    return false;
}

}  // namespace

void printer_note(const char *key, bool to_stderr, const char *format, ...) {
    if (seen_before(key)) return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    int n = vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (n < 0) return;
    // A longer note is cut; it still ends its line.
    size_t length = strlen(line);
    line[length++] = '\n';
    line[length] = 0;
    DebugPrintf("%s", line);
    if (!to_stderr) return;
    // Profile entries and printer names are file contents: control bytes show escaped.
    char shown[4 * sizeof line];  // room for every byte escaped
    length = terminal_escape(line, true, shown, sizeof shown);
    const char *p = shown;
    while (length > 0) {
        ssize_t written = write(STDERR_FILENO, p, length);
        if (written <= 0) return;
        p += written;
        length -= (size_t)written;
    }
}

void printer_notes_reset_for_tests() { noted_count = 0; }
