// The ANSI and OEM code pages through iconv: see code_pages.h.
#include "gdi/code_pages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <locale.h>
#include <mutex>

#include "kernel/profile.h"

namespace {

const int DEFAULT_ANSI = 1252;

// The DOS code page that goes with each Windows code page.
const struct {
    int ansi, oem;
} oem_pairs[] = {{1250, 852}, {1251, 866}, {1252, 850}, {1253, 737},
                 {1254, 857}, {1255, 862}, {1256, 720}, {1257, 775}};

struct CodePages {
    int ansi, oem;
    uint16_t ansi_unicode[256];
    unsigned char to_oem[256], to_ansi[256];
};

CodePages pages;
bool pages_chosen = false;
std::mutex choosing;

void iconv_name(int code_page, char *name, size_t size) { snprintf(name, size, "CP%d", code_page); }

bool converter_exists(int code_page) {
    char name[16];
    iconv_name(code_page, name, sizeof name);
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == (iconv_t)-1) return false;
    iconv_close(cd);
    return true;
}

// A code page number from a setting; 0 when the text is not one (or names no converter).
int read_code_page(const char *text) {
    if (!text || !*text) return 0;
    char *end = nullptr;
    long number = strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) end++;
    if (!end || *end || number <= 0 || number > 65535) return 0;
    return converter_exists((int)number) ? (int)number : 0;
}

int profile_code_page(const char *key) {
    char value[32];
    return profile_file_value("pellmark", key, value, sizeof value) ? read_code_page(value) : 0;
}

int pair_of(int ansi) {
    for (const auto &pair : oem_pairs)
        if (pair.ansi == ansi) return pair.oem;
    return 0;
}

// The Unicode character of each byte of `code_page`; 0 where it has none.
void unicode_table(int code_page, uint16_t table[256]) {
    char name[16];
    iconv_name(code_page, name, sizeof name);
    iconv_t cd = iconv_open("UTF-32LE", name);
    for (int b = 0; b < 256; b++) {
        table[b] = b < 0x80 ? (uint16_t)b : 0;
        if (b < 0x80 || cd == (iconv_t)-1) continue;
        char in[1] = {(char)b};
        unsigned char out[4];
        char *ip = in, *op = (char *)out;
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Converters that combine marks with their letter (1255, 1258) hold a letter back
        // until they see what follows: the flush hands it over.
        bool done = iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 &&
                    iconv(cd, nullptr, nullptr, &op, &ol) != (size_t)-1;
        if (done && ol == 0 && !out[2] && !out[3]) table[b] = (uint16_t)(out[0] | out[1] << 8);
    }
    if (cd != (iconv_t)-1) iconv_close(cd);
}

// The byte of `to` for the Unicode character u: the same character when `to` has it (from
// its table), else the first byte of the C library's transliteration, else "?".
unsigned char byte_for(uint32_t u, const uint16_t to_unicode[256], iconv_t translit) {
    if (u == 0) return '?';
    for (int b = 0x80; b < 256; b++)
        if (to_unicode[b] == u) return (unsigned char)b;
    if (translit == (iconv_t)-1) return '?';
    unsigned char in[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16), 0};
    char out[16];
    char *ip = (char *)in, *op = out;
    size_t il = sizeof in, ol = sizeof out;
    iconv(translit, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(translit, &ip, &il, &op, &ol);
    if (r == (size_t)-1 || op == out || (unsigned char)out[0] < 0x20 || out[0] == 0x7f) return '?';
    return (unsigned char)out[0];
}

// One direction of translation, from the code page of `from_unicode` to `to`.
void translation(const uint16_t from_unicode[256], int to, const uint16_t to_unicode[256],
                 unsigned char table[256]) {
    char name[32];
    snprintf(name, sizeof name, "CP%d//TRANSLIT", to);
    // The C library's spellings come from the locale; C.UTF-8 has them for every letter
    // (the plain C locale has few), whatever locale the program runs in.
    locale_t spelling = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    locale_t previous = spelling ? uselocale(spelling) : (locale_t)0;
    iconv_t translit = iconv_open(name, "UTF-32LE");
    for (int b = 0; b < 256; b++)
        table[b] = b < 0x80 ? (unsigned char)b : byte_for(from_unicode[b], to_unicode, translit);
    if (translit != (iconv_t)-1) iconv_close(translit);
    if (spelling) {
        uselocale(previous);
        freelocale(spelling);
    }
}

void choose() {
    int ansi = read_code_page(getenv("PELLMARK_CODEPAGE"));
    if (!ansi) ansi = profile_code_page("codepage");
    if (!ansi) ansi = DEFAULT_ANSI;
    int oem = profile_code_page("oemcodepage");
    if (!oem) oem = converter_exists(pair_of(ansi)) ? pair_of(ansi) : 0;
    if (!oem) oem = ansi;  // no DOS pair the C library knows: nothing to translate
    pages.ansi = ansi;
    pages.oem = oem;
    unicode_table(ansi, pages.ansi_unicode);
    uint16_t oem_unicode[256];
    unicode_table(oem, oem_unicode);
    translation(pages.ansi_unicode, oem, oem_unicode, pages.to_oem);
    translation(oem_unicode, ansi, pages.ansi_unicode, pages.to_ansi);
}

const CodePages &chosen_pages() {
    std::lock_guard<std::mutex> hold(choosing);
    if (!pages_chosen) choose();
    pages_chosen = true;
    return pages;
}

}  // namespace

int ansi_code_page() { return chosen_pages().ansi; }
int oem_code_page() { return chosen_pages().oem; }
const uint16_t *ansi_unicode() { return chosen_pages().ansi_unicode; }
const unsigned char *ansi_to_oem_table() { return chosen_pages().to_oem; }
const unsigned char *oem_to_ansi_table() { return chosen_pages().to_ansi; }

void code_pages_reload_for_tests() {
    std::lock_guard<std::mutex> hold(choosing);
    pages_chosen = false;
}
