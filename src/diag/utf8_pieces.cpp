// Telling UTF-8 name pieces from ANSI text: see utf8_pieces.h.
#include "diag/utf8_pieces.h"

#include <cstring>

namespace {

// The length of the whole UTF-8 character at `text` (at most `limit` bytes long), or 0 when
// the bytes there are not one: a stray continuation byte, a cut or overlong sequence.
size_t CharacterLength(const unsigned char *text, size_t limit) {
    unsigned char lead = text[0];
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || length > limit) return 0;
    for (size_t i = 1; i < length; i++)
        if ((text[i] & 0xC0) != 0x80) return 0;
    if (lead == 0xE0 && text[1] < 0xA0) return 0;  // overlong
    if (lead == 0xF0 && text[1] < 0x90) return 0;  // overlong
    if (lead == 0xF4 && text[1] > 0x8F) return 0;  // beyond U+10FFFF
    return length;
}

// The longest prefix of `text` found anywhere in `name`.
size_t LongestMatch(const char *text, const char *name) {
    size_t best = 0;
    for (const char *start = strchr(name, text[0]); start; start = strchr(start + 1, text[0])) {
        size_t n = 0;
        while (start[n] && start[n] == text[n]) n++;
        if (n > best) best = n;
    }
    return best;
}

}  // namespace

size_t Utf8PieceAt(const char *text, const char *const *names, int count) {
    if ((unsigned char)text[0] < 0x80) return 0;
    size_t match = 0;
    for (int i = 0; i < count; i++) {
        size_t n = LongestMatch(text, names[i]);
        if (n > match) match = n;
    }
    // Only whole characters count: a match may stop inside one where the text goes on
    // differently from the name.
    const unsigned char *bytes = (const unsigned char *)text;
    size_t piece = 0;
    while (piece < match) {
        size_t length = CharacterLength(bytes + piece, match - piece);
        if (length == 0) break;
        piece += length;
    }
    return piece;
}

std::string MixedTextToUtf8(const char *text, const char *const *names, int count,
                            AnsiToUtf8 convert) {
    std::string out;
    size_t ansi_start = 0, at = 0;
    while (text[at]) {
        size_t piece = Utf8PieceAt(text + at, names, count);
        if (piece == 0) {
            at++;
            continue;
        }
        // The ANSI bytes before the piece go through in one run, so that a double-byte
        // code page sees its lead and trail bytes together.
        if (at > ansi_start) out += convert(text + ansi_start, at - ansi_start);
        out.append(text + at, piece);
        at += piece;
        ansi_start = at;
    }
    if (at > ansi_start) out += convert(text + ansi_start, at - ansi_start);
    return out;
}
