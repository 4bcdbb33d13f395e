// Text bound for the terminal, made safe to show: see terminal_text.h.
#include "user/terminal_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Length of the UTF-8 sequence that starts `text`, or 0 when it is not a valid one.
size_t utf8_length(const unsigned char *text) {
    unsigned char lead = text[0];
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5) return 0;
    for (size_t i = 1; i < length; i++)
        if ((text[i] & 0xC0) != 0x80) return 0;
    return length;
}

// True for a byte that passes as a line break when line breaks are kept.
bool is_line_break(const unsigned char *text) {
    return text[0] == '\n' || (text[0] == '\r' && text[1] == '\n');
}

}  // namespace

size_t terminal_escape(const char *text, bool line_breaks, char *out, size_t size) {
    if (size == 0) return 0;
    const unsigned char *at = (const unsigned char *)(text ? text : "");
    size_t used = 0;
    while (*at) {
        char piece[16];
        size_t take = 1;  // bytes of `text` this piece stands for
        size_t length = 0;
        size_t sequence = *at >= 0x80 ? utf8_length(at) : 0;
        bool c1_utf8 = sequence == 2 && at[0] == 0xC2 && at[1] < 0xA0;
        if (sequence > 0 && !c1_utf8) {
            take = length = sequence;
            memcpy(piece, at, sequence);
        } else if (c1_utf8) {
            take = 2;
            length = (size_t)snprintf(piece, sizeof piece, "\\x%02X\\x%02X", at[0], at[1]);
        } else if ((*at < 0x20 || *at == 0x7F || (*at >= 0x80 && *at < 0xA0)) &&
                   !(line_breaks && is_line_break(at))) {
            length = (size_t)snprintf(piece, sizeof piece, "\\x%02X", *at);
        } else {
            piece[0] = (char)*at;
            length = 1;
        }
        if (used + length >= size) break;
        memcpy(out + used, piece, length);
        used += length;
        at += take;
    }
    out[used] = 0;
    return used;
}
