// Document titles from report names: UTF-8 when the whole name is valid UTF-8, else
// Windows-1252, cut at whole characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/doc_title.h"

namespace {

// Each row gives a name, a unit limit and the UTF-16 units doc_title_utf16 must produce. One bad
// sequence anywhere sends the whole name through Windows-1252: "\xc3\xa4\xff" gives three units
// 0xC3, 0xA4, 0xFF rather than the single 0xE4 that valid UTF-8 would give. With max 2, "a" plus a
// surrogate pair keeps only "a", because the pair would need units 2 and 3.
TEST(DocTitle, Utf16UnitsFromEitherEncoding) {
    struct Row {
        const char *note, *name;
        int max;
        std::vector<uint16_t> want;
    } rows[] = {
        {"ASCII", "r.txt", 16, {'r', '.', 't', 'x', 't'}},
        {"UTF-8 letters", "M\xc3\xa4rz", 16, {'M', 0xE4, 'r', 'z'}},
        {"beyond U+FFFF is a pair", "\xf0\x9f\x93\x84", 16, {0xD83D, 0xDCC4}},
        {"a pair is not split", "a\xf0\x9f\x93\x84", 2, {'a'}},
        {"Windows-1252 bytes", "Caf\xe9 \x80", 16, {'C', 'a', 'f', 0xE9, ' ', 0x20AC}},
        {"one bad byte makes the whole name Windows-1252", "\xc3\xa4\xff", 16, {0xC3, 0xA4, 0xFF}},
        {"an overlong form is not UTF-8", "\xc0\xaf", 16, {0xC0, 0xAF}},
        {"an encoded surrogate is not UTF-8", "\xed\xa0\x80", 16, {0xED, 0xA0, 0x20AC}},
        {"a cut sequence is not UTF-8", "ab\xe2\x82", 16, {'a', 'b', 0xE2, 0x201A}},
        {"undefined Windows-1252 bytes", "\x81\x9d", 16, {0xFFFD, 0xFFFD}},
        {"empty", "", 16, {}},
        {"null", nullptr, 16, {}},
    };
    for (const Row &row : rows) {
        // Sixteen units covers every row's max, and the return value, not a terminator, says how
        // many were written.
        uint16_t units[16];
        int n = doc_title_utf16(row.name, units, row.max);
        EXPECT_EQ(std::vector<uint16_t>(units, units + n), row.want) << row.note;
    }
}

// doc_title_utf8 writes a terminated UTF-8 line into size bytes, and control bytes, ESC and DEL
// included, become '?'. A character that does not fit whole is dropped: with size 5, "ab" plus the
// three-byte euro sign plus the terminator would need 6 bytes, so only "ab" remains.
TEST(DocTitle, Utf8TextForOneLine) {
    struct Row {
        const char *note, *name;
        size_t size;
        const char *want;
    } rows[] = {
        {"UTF-8 kept", "M\xc3\xa4rz", 64, "M\xc3\xa4rz"},
        {"Windows-1252 becomes UTF-8", "Caf\xe9 \x80", 64, "Caf\xc3\xa9 \xe2\x82\xac"},
        {"beyond U+FFFF kept", "\xf0\x9f\x93\x84", 64, "\xf0\x9f\x93\x84"},
        {"control bytes are ?", "a\nb\x1b[2J\x7f", 64, "a?b?[2J?"},
        {"cut at a whole character", "ab\xe2\x82\xac", 5, "ab"},
        {"room for nothing", "abc", 1, ""},
    };
    for (const Row &row : rows) {
        char out[64];
        doc_title_utf8(row.name, out, row.size);
        EXPECT_EQ(std::string(out), row.want) << row.note;
    }
}

}  // namespace
