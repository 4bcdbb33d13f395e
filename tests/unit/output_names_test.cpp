// The names file printers choose and the text shown on the terminal: pure string rules.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "spool/output_names.h"
#include "user/terminal_text.h"

namespace {

// Wraps output_numbered_name so each row compares as text: ext_at is the byte index of the
// extension's dot ("r.pdf" gives 1, "out/r.v2.pdf" gives 8), n is the choice number, and a false
// return shows as "<too long>".
std::string Numbered(const std::string &first, size_t ext_at, int n) {
    char out[4096];
    if (!output_numbered_name(first.c_str(), ext_at, n, out, sizeof out)) return "<too long>";
    return out;
}

// The return value of terminal_escape is ignored here; the result is read as a C string, so each
// row's escaped text must fit in 256 bytes.
std::string Escaped(const char *text, bool line_breaks) {
    char out[256];
    terminal_escape(text, line_breaks, out, sizeof out);
    return out;
}

}  // namespace

TEST(OutputNames, NumberedNamesGoBeforeTheExtension) {
    // a251 plus ".pdf" is 255 bytes. Adding "-2" would make 257, so two letters are dropped and
    // the name comes out as 249 a's plus "-2.pdf", again 255. In the same way, 255 n's plus ".ps"
    // is 258 and is cut to 252 plus ".ps".
    std::string a251(251, 'a'), e250(250, 'e');
    struct Row {
        std::string first;
        size_t ext_at;
        int n;
        std::string expect, note;
    } rows[] = {
        {"r.pdf", 1, 1, "r.pdf", "the first choice is the name itself"},
        {"r.pdf", 1, 2, "r-2.pdf", "then -2"},
        {"out/r.v2.pdf", 8, 13, "out/r.v2-13.pdf", "in a folder, before the last extension"},
        {a251 + ".pdf", 251, 2, std::string(249, 'a') + "-2.pdf", "cut to 255 bytes"},
        {std::string(255, 'n') + ".ps", 255, 1, std::string(252, 'n') + ".ps", "cut at once"},
        // "é" is two bytes: 250 + 2 + ".pdf" is 256, and the cut must not split the letter.
        {e250 + "\xc3\xa9.pdf", 252, 1, e250 + ".pdf", "never inside a UTF-8 letter"},
    };
    // Each row runs on its own, and its note names the rule when that row fails.
    for (const Row &row : rows)
        EXPECT_EQ(Numbered(row.first, row.ext_at, row.n), row.expect) << row.note;
}

// The pattern keeps the target's folder, swaps the file name for a hidden name that carries this
// process's id, and ends in six X's.
TEST(OutputNames, TemporaryNamesAreShortInTheTargetFolderAndNameTheirProcess) {
    char out[64];
    std::string pid = std::to_string((long)getpid());
    ASSERT_TRUE(output_temp_pattern("reports/x.pdf", out, sizeof out));
    EXPECT_EQ(std::string(out), "reports/.pellmark-" + pid + "-XXXXXX");
    ASSERT_TRUE(output_temp_pattern("x.pdf", out, sizeof out));
    EXPECT_EQ(std::string(out), ".pellmark-" + pid + "-XXXXXX");
}

TEST(TerminalText, ControlBytesShowEscaped) {
    struct Row {
        const char *text;
        bool line_breaks;
        const char *expect, *note;
    } rows[] = {
        {"a\x1b[2Jb", false, "a\\x1B[2Jb", "ESC"},
        {"bell\a del\x7f tab\t", false, "bell\\x07 del\\x7F tab\\x09", "C0 and DEL"},
        {"c1 \xc2\x9b utf8", false, "c1 \\xC2\\x9B utf8", "a C1 control in UTF-8"},
        {"c1 \x9b raw", false, "c1 \\x9B raw", "a C1 byte outside UTF-8"},
        {"caf\xc3\xa9 \xe2\x82\xac", false, "caf\xc3\xa9 \xe2\x82\xac", "UTF-8 letters pass"},
        {"caf\xe9 \x80", false, "caf\xe9 \\x80", "Windows-1252 é passes; 0x80 is C1 here"},
        {"one\r\ntwo\n", true, "one\r\ntwo\n", "line breaks of a message stay"},
        {"one\rtwo\n", true, "one\\x0Dtwo\n", "a lone CR does not"},
        {"one\ntwo", false, "one\\x0Atwo", "a status line has no line breaks"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Escaped(row.text, row.line_breaks), row.expect) << row.note;
}

TEST(TerminalText, ACutResultEndsOnAWholeEscape) {
    char out[8];
    // The 8-byte buffer holds "ab\x1B" escaped (6 bytes) plus its terminator. The second ESC would
    // need 4 more bytes, so it is dropped whole rather than cut mid-escape, and the return is the
    // 6 bytes written.
    EXPECT_EQ(terminal_escape("ab\x1b\x1b", false, out, sizeof out), 6u);
    EXPECT_STREQ(out, "ab\\x1B");
}
