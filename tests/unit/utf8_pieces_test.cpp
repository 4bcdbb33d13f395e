// Log lines that mix the ANSI code page with names kept as UTF-8: which bytes are a name's
// UTF-8 piece and which are converted. Windows-1252 is played by Latin-1, which differs from
// it only in 0x80-0x9F.
#include <gtest/gtest.h>

#include <string>

#include "diag/utf8_pieces.h"

namespace {

std::string Latin1ToUtf8(const char *bytes, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)bytes[i];
        if (c < 0x80) {
            out += (char)c;
        } else {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The arguments a host passed that the ANSI code page could not hold.
const char *const kNames[] = {"C:\\r\\Отчёт.txt", "-log=журнал.log", "Zoë–Ω.txt"};
const int kCount = 3;

}  // namespace

TEST(Utf8Pieces, LinesWriteEveryNameInUtf8) {
    struct Row {
        std::string line, expect, note;
    } rows[] = {
        {"Printing Отчёт.txt (page 1)\n", "Printing Отчёт.txt (page 1)\n",
         "a UTF-8 name's last part stays as it is"},
        {"Printing Zo\xeb.txt (page 1)\n", "Printing Zoë.txt (page 1)\n",
         "a name in the ANSI code page is converted"},
        {"Zo\xeb.txt then Отчёт.txt then caf\xe9", "Zoë.txt then Отчёт.txt then café",
         "both kinds on one line, each written once in UTF-8"},
        {"Printing Zoë–Ω.txt\n", "Printing Zoë–Ω.txt\n",
         "a UTF-8 name whose first letters the ANSI code page holds"},
        {"Printing Отчёт.ps", "Printing Отчёт.ps", "a name made from one: the pieces match"},
        {"Отчёт\xe9",
         "Отчёт"
         "é",
         "ANSI right after a piece is converted"},
        {"журнал.log: \xd0\xd1",
         "журнал.log: "
         "ÐÑ",
         "two ANSI letters that are no UTF-8 character are converted"},
        {"\xd0\x9e\xd1",
         "О"
         "Ñ",
         "a piece stops before a cut character"},
        // "é" in UTF-8 is "Ã©" in the ANSI code page, and no name holds it.
        {"é", "Ã©", "ANSI bytes no name holds are converted, even when they read as UTF-8"},
        {"", "", "an empty line"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MixedTextToUtf8(row.line.c_str(), kNames, kCount, Latin1ToUtf8), row.expect)
            << row.note << "\n  line: " << row.line;
}

TEST(Utf8Pieces, WithoutNamesEveryByteIsAnsi) {
    EXPECT_EQ(MixedTextToUtf8("Отчёт", nullptr, 0, Latin1ToUtf8),
              Latin1ToUtf8("Отчёт", sizeof "Отчёт" - 1));
}

TEST(Utf8Pieces, APieceBeginsOutsideAsciiAndEndsOnAWholeCharacter) {
    struct Row {
        const char *text;
        size_t expect;
        const char *note;
    } rows[] = {
        {"Отчёт.txt and more", sizeof "Отчёт.txt" - 1, "to the end of the name's match"},
        {".txt", 0, "ASCII never starts a piece"},
        {"\x9e\xd1\x82", 0, "a continuation byte never starts one"},
        {"ё\xd1", sizeof "ё" - 1, "a character cut at the end is left out"},
        {"Ω.txt", sizeof "Ω.txt" - 1, "a piece inside a name"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Utf8PieceAt(row.text, kNames, kCount), row.expect)
            << row.note << ": " << row.text;
}
