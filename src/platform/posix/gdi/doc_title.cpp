// Document titles from report names: see doc_title.h.
#include "gdi/doc_title.h"

#include "gdi/code_pages.h"

namespace {

// Decodes the UTF-8 sequence at `s` into *point. Result: its length, or 0 when the bytes are
// not a well-formed sequence (overlong forms, surrogates and values past U+10FFFF included).
int utf8_decode(const unsigned char *s, uint32_t *point) {
    int length = s[0] < 0x80                   ? 1
                 : s[0] >= 0xC2 && s[0] < 0xE0 ? 2
                 : s[0] >= 0xE0 && s[0] < 0xF0 ? 3
                 : s[0] >= 0xF0 && s[0] < 0xF5 ? 4
                                               : 0;
    if (length == 0) return 0;
    uint32_t value = length == 1 ? s[0] : s[0] & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        if ((s[i] & 0xC0) != 0x80) return 0;  // also stops at the terminator
        value = (value << 6) | (s[i] & 0x3F);
    }
    static const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
        return 0;
    *point = value;
    return length;
}

bool is_utf8(const unsigned char *s) {
    uint32_t point;
    for (int n; *s; s += n)
        if ((n = utf8_decode(s, &point)) == 0) return false;
    return true;
}

// The next character of the name and its length in bytes: UTF-8 when the whole name is,
// else one byte of the ANSI code page (its undefined bytes become U+FFFD).
int next_point(const unsigned char *s, bool utf8, uint32_t *point) {
    if (utf8) return utf8_decode(s, point);
    *point = ansi_unicode()[*s] ? ansi_unicode()[*s] : 0xFFFD;
    return 1;
}

}  // namespace

int doc_title_utf16(const char *name, uint16_t *units, int max) {
    const unsigned char *s = (const unsigned char *)(name ? name : "");
    bool utf8 = is_utf8(s);
    int count = 0;
    uint32_t point;
    for (int n; *s && (n = next_point(s, utf8, &point)) > 0; s += n) {
        int need = point > 0xFFFF ? 2 : 1;
        if (count + need > max) break;
        if (need == 2) {
            point -= 0x10000;
            units[count++] = (uint16_t)(0xD800 | (point >> 10));
            units[count++] = (uint16_t)(0xDC00 | (point & 0x3FF));
        } else {
            units[count++] = (uint16_t)point;
        }
    }
    return count;
}

void doc_title_utf8(const char *name, char *out, size_t size) {
    if (size == 0) return;
    const unsigned char *s = (const unsigned char *)(name ? name : "");
    bool utf8 = is_utf8(s);
    size_t used = 0;
    uint32_t point;
    for (int n; *s && (n = next_point(s, utf8, &point)) > 0; s += n) {
        if (point < 0x20 || point == 0x7F || (point >= 0x80 && point < 0xA0)) point = '?';
        unsigned char bytes[4];
        size_t length = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
        if (length == 1)
            bytes[0] = (unsigned char)point;
        else {
            for (size_t i = length - 1; i > 0; i--, point >>= 6)
                bytes[i] = (unsigned char)(0x80 | (point & 0x3F));
            bytes[0] = (unsigned char)((0xF00 >> length) | point);
        }
        if (used + length + 1 > size) break;  // whole characters only
        for (size_t i = 0; i < length; i++) out[used++] = (char)bytes[i];
    }
    out[used] = 0;
}
