// Message boxes under -interactive=none: see message_boxes.h.
#include "diag/message_boxes.h"

#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "job/startup.h"

// The answer of a box nobody saw: Cancel for the kinds the program shows that have it, else
// OK.
static int DismissedAnswer(UINT type) {
    UINT kind = type & MB_TYPEMASK;
    return (kind == MB_OKCANCEL || kind == MB_RETRYCANCEL) ? IDCANCEL : IDOK;
}

// Copies `text` into `out` (of `size` bytes, cut when longer) with the bytes that would
// steer a terminal shown as \xHH: C0 controls but the line feed, DEL, and C1 controls (as
// UTF-8, C2 80..9F, or as lone bytes). The names in box texts come from files and the command
// line.
static void EscapeControls(const char *text, char *out, size_t size) {
    const unsigned char *at = (const unsigned char *)text;
    size_t used = 0;
    for (; *at; at++) {
        char piece[12];
        int length;
        if (at[0] == 0xC2 && at[1] >= 0x80 && at[1] < 0xA0) {
            length = snprintf(piece, sizeof piece, "\\x%02X\\x%02X", at[0], at[1]);
            at++;
        } else if ((*at < 0x20 && *at != '\n') || *at == 0x7F ||
                   (*at >= 0x80 && *at < 0xA0 &&
                    (at == (const unsigned char *)text || at[-1] < 0xC0))) {
            length = snprintf(piece, sizeof piece, "\\x%02X", *at);
        } else {
            piece[0] = (char)*at;
            length = 1;
        }
        if (length <= 0 || used + (size_t)length >= size) break;
        memcpy(out + used, piece, (size_t)length);
        used += (size_t)length;
    }
    out[used] = 0;
}

int ShowMessageBox(const char *text, const char *caption, UINT type) {
    if (!RunWithoutWindows()) return MessageBoxA(nullptr, text, caption, type);
    char raw[1536], shown[1800], line[2048];
    snprintf(raw, sizeof raw, "%s", text ? text : "");
    // Texts of the system end in a line break; the line has its own.
    size_t length = strlen(raw);
    while (length > 0 && (raw[length - 1] == '\n' || raw[length - 1] == '\r')) raw[--length] = 0;
    EscapeControls(raw, shown, sizeof shown);
    snprintf(line, sizeof line, "%s: %s\n", caption ? caption : "Error", shown);
    DebugPrintf("%s", line);
    fputs(line, stderr);
    fflush(stderr);
    return DismissedAnswer(type);
}
