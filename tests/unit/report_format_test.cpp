// The printer-language report stage: commands leave the text whole and without a parameter
// byte, bold and underline become overstrike, pitch and line spacing are kept for the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/report_format.h"

using namespace std::string_literals;  // "..."s keeps 0 bytes inside a literal

namespace {

// ESC, the byte that starts every PCL and ESC/P command below.
const std::string E = "\x1b";

// Bytes readably: printable ASCII as is, BS as ~, the line's 0 byte as |, others as <hex>.
std::string Show(const std::string &bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        // BS shows as ~, so overstrike pairs read plainly: "a\bb" shows as "a~b".
        if (c == 8) {
            out += '~';
        } else if (c == 0) {
            out += '|';
        } else if (c >= 0x20 && c < 0x7f) {
            out += (char)c;
        } else {
            // "<%02x>" takes 5 characters plus the terminator, which fits in hex[8].
            snprintf(hex, sizeof hex, "<%02x>", c);
            out += hex;
        }
    }
    return out;
}

// Runs lines through a fresh stage, each as the reader hands it over (a line feed stored as
// its 0 byte), and returns what the stage passed on.
std::string Stage(BYTE format, const std::vector<std::string> &lines, FormatStage *stage) {
    // The stage is started once and then keeps its state from line to line, which is what lets a
    // command split across two lines still be recognised.
    FormatStageStart(stage, format);
    std::string all;
    for (const std::string &line : lines) {
        char out[FORMAT_LINE_SIZE];
        // FormatLine writes the passed-on bytes into out and returns their count; lines made only
        // of commands can return 0.
        int n = FormatLine(stage, line.data(), (int)line.size(), out);
        all.append(out, n);
    }
    return Show(all);
}

// Pitch is in hundredths of characters per inch, so 1000 is 10 cpi and 1667 is 16.67 cpi.
// widest_cpi100 stays 0 when no text was printed. lpi100 stays 0 when no line spacing was set.
struct Row {
    const char *note;
    std::vector<std::string> lines;
    std::string printed;  // as Show writes it
    int widest_cpi100;
    int lpi100;
};

// Each row gets a fresh stage, so no bold, pitch or half-read command carries over from the row
// before.
void Check(BYTE format, const std::vector<Row> &rows) {
    for (const Row &row : rows) {
        FormatStage stage;
        std::string got = Stage(format, row.lines, &stage);
        EXPECT_EQ(got, row.printed) << row.note;
        EXPECT_EQ(stage.widest_cpi100, row.widest_cpi100) << row.note << ": widest pitch";
        EXPECT_EQ(stage.lpi100, row.lpi100) << row.note << ": line spacing";
    }
}

}  // namespace

// Bold prints each byte, BS, and the byte again ("b" becomes "b~b"). Underline prints the byte,
// BS, "_". A vertical motion index of 6/48 inch gives 8 lines per inch (800). An HMI of 10/120
// inch per column gives 12 cpi (1200). A pitch set on a line that prints nothing leaves the widest
// pitch at 1000.
TEST(ReportFormat, Pcl) {
    const std::string z(1, '\0');
    Check(
        FORMAT_PCL,
        {
            {"plain text passes", {"abc" + z}, "abc|", 1000, 0},
            {"reset and 16.67 cpi, no digit leaks",
             {E + "E" + E + "(s16.67H" + "wide" + z},
             "wide|",
             1667,
             0},
            {"lines per inch", {E + "&l8D" + "x" + z}, "x|", 1000, 800},
            {"vertical motion index 1/48 inch: 8 lpi", {E + "&l6C" + "x" + z}, "x|", 1000, 800},
            {"bold on and off",
             {"a" + E + "(s3B" + "bc" + E + "(s0B" + "d" + z},
             "ab~bc~cd|",
             1000,
             0},
            {"underline on and off", {E + "&dD" + "ab" + E + "&d@" + "c" + z}, "a~_b~_c|", 1000, 0},
            {"floating underline", {E + "&d3D" + "a" + z}, "a~_|", 1000, 0},
            {"bold and underline together", {E + "(s3B" + E + "&dD" + "a" + z}, "a~a~_|", 1000, 0},
            {"combined commands of one group", {E + "(s0p16.67h8.5v3B" + "a" + z}, "a~a|", 1667, 0},
            {"italic and typeface go", {E + "(s1S" + E + "(s4099T" + "a" + z}, "a|", 1000, 0},
            {"pitch mode 2: compressed", {E + "&k2S" + "a" + z}, "a|", 1667, 0},
            {"HMI 10/120 inch: 12 cpi", {E + "&k10H" + "a" + z}, "a|", 1200, 0},
            {"an HMI no printer can print leaves the pitch",
             {E + "&k.7H" + "a" + z},
             "a|",
             1000,
             0},
            {"page length, perforation skip, margins go",
             {E + "&l66P" + E + "&l1L" + E + "&l0E" + E + "&a5L" + "a" + z},
             "a|",
             1000,
             0},
            {"font download data is skipped", {E + ")s3W" + "xyz" + "a" + z}, "a|", 1000, 0},
            {"transparent print data is skipped",
             {E + "&p2X" + "\x1b\x45" + "a" + z},
             "a|",
             1000,
             0},
            {"universal exit and job-language lines go",
             {E + "%-12345X@PJL ENTER LANGUAGE=PCL" + z, "a" + z},
             "|a|",
             1000,
             0},
            {"a command split across lines",
             {"a" + E + "(s1", "6.67H" + std::string("b") + z},
             "ab|",
             1667,
             0},
            {"SI and SO go",
             {"a\x0e"
              "b\x0f" +
              z},
             "ab|",
             1000,
             0},
            {"a two-character command goes", {E + "9" + "a" + z}, "a|", 1000, 0},
            {"reset ends bold", {E + "(s3B" + E + "E" + "a" + z}, "a|", 1000, 0},
            {"a byte that is no PCL syntax ends the sequence as text",
             {E +
              "&l8\x01"
              "a" +
              z},
             "<01>a|",
             1000,
             0},
            {"a line of commands ended by a form feed is empty", {E + "E"}, "", 0, 0},
            {"the pitch counts only for printed text", {"a" + z, E + "(s20H"}, "a|", 1000, 0},
            {"overstrike in the report stays", {"a\bb" + z}, "a~b|", 1000, 0},
            {"accents pass", {"Gr\xfc\xdf" + z}, "Gr<fc><df>|", 1000, 0},
        });
}

// 1714 is 17.14 cpi, the condensed pitch from 10 cpi. ESC 3 with 0x1e is 30/180 inch, or 6 lines
// per inch (600). ESC K with a count of 3, 0 skips the three bytes after it even though they look
// like commands. ESC * with 2 columns skips 2 × 3 = 6 bytes, "123456".
TEST(ReportFormat, Escp) {
    const std::string z(1, '\0');
    Check(
        FORMAT_ESCP,
        {
            {"reset", {E + "@" + "a" + z}, "a|", 1000, 0},
            {"bold on and off", {E + "E" + "ab" + E + "F" + "c" + z}, "a~ab~bc|", 1000, 0},
            {"double strike is bold", {E + "G" + "a" + E + "H" + "b" + z}, "a~ab|", 1000, 0},
            {"underline 1 and 0, digit or byte",
             {E + "-1" + "a" + E + "-\x00"s + "b" + z},
             "a~_b|",
             1000,
             0},
            {"italic goes", {E + "4" + "a" + E + "5" + z}, "a|", 1000, 0},
            {"condensed by SI at 10 cpi", {"\x0f"s + "a" + "\x12" + "b" + z}, "ab|", 1714, 0},
            {"condensed by ESC SI at 12 cpi", {E + "M" + E + "\x0f" + "a" + z}, "a|", 2000, 0},
            {"15 cpi", {E + "g" + "a" + z}, "a|", 1500, 0},
            {"12 then 10 cpi", {E + "M" + "a" + E + "P" + "b" + z}, "ab|", 1200, 0},
            {"1/8 inch spacing", {E + "0" + "a" + z}, "a|", 1000, 800},
            {"n/180 inch spacing: 30 is 6 lpi", {E + "3\x1e"s + "a" + z}, "a|", 1000, 600},
            {"page length in lines and in inches",
             {E + "C\x42" + E + "C\x00\x0b"s + "a" + z},
             "a|",
             1000,
             0},
            {"master select: condensed, bold, underline",
             {E + "!\x8c"s + "a" + z},
             "a~a~_|",
             1714,
             0},
            {"bit image data is skipped",
             {E + "K\x03\x00"s + "\x1b\x40\x45" + "a" + z},
             "a|",
             1000,
             0},
            {"24-pin graphics: 3 bytes a column",
             {E + "*\x27\x02\x00"s + "123456" + "a" + z},
             "a|",
             1000,
             0},
            {"extended command with its length", {E + "(U\x01\x00\x0a"s + "a" + z}, "a|", 1000, 0},
            {"tab stops end at a 0 byte", {E + "D\x08\x10\x00"s + "a" + z}, "a|", 1000, 0},
            {"horizontal position takes two bytes", {E + "$AB" + "a" + z}, "a|", 1000, 0},
            {"printer select and bell go", {"\x11\x07"s + "a" + "\x13" + z}, "a|", 1000, 0},
            {"a command split across lines", {"a" + E, "-1b" + z}, "ab~_|", 1000, 0},
            {"an unknown command takes no parameter", {E + "~" + "a" + z}, "a|", 1000, 0},
        });
}

// With FORMAT_TEXT nothing is a command: ESC passes through and shows as <1b>.
TEST(ReportFormat, TextPassesEverything) {
    FormatStage stage;
    EXPECT_EQ(Stage(FORMAT_TEXT, {E + "E" + "a" + std::string(1, '\0')}, &stage), "<1b>Ea|");
}

// Every byte of a line may need five for bold and underline: a full line of them fits.
TEST(ReportFormat, FullBoldUnderlinedLineFits) {
    FormatStage stage;
    FormatStageStart(&stage, FORMAT_ESCP);
    char start[] = "\x1b!\x88";  // bold, underline
    char out[FORMAT_LINE_SIZE];
    // This line's output is dropped; it only switches on bold and underline for the next line.
    FormatLine(&stage, start, 3, out);
    std::string line(511, 'x');
    // Each x becomes x, BS, x, BS, _, so 511 bytes grow to 2555. FORMAT_LINE_SIZE must hold that
    // many.
    EXPECT_EQ(FormatLine(&stage, line.data(), 511, out), 511 * 5);
}

// ESC E or ESC @ counts only as the very first bytes. ESC & or ESC ( anywhere, even split across a
// line end, means PCL. Anything else, including no lines at all, is text.
TEST(FormatSniffer, WhatAReportLooksLike) {
    struct SniffRow {
        const char *note;
        std::vector<std::string> lines;
        BYTE format;
    } rows[] = {
        {"starts with reset", {E + "E" + "a"}, FORMAT_PCL},
        {"starts with ESC @", {E + "@" + "a"}, FORMAT_ESCP},
        {"ESC & later on", {"a", "b" + E + "&l8D"}, FORMAT_PCL},
        {"ESC ( later on", {"a" + E + "(s3B"}, FORMAT_PCL},
        {"ESC & across a line end", {"a" + E, "&dD"}, FORMAT_PCL},
        {"ESC/P commands later on are not enough", {"a" + E + "E" + "b"}, FORMAT_TEXT},
        {"ESC E not at the start", {"a" + E + "E"}, FORMAT_TEXT},
        {"plain text", {"a", "b"}, FORMAT_TEXT},
        {"empty", {}, FORMAT_TEXT},
    };
    for (const SniffRow &row : rows) {
        // A zero-initialised sniffer is the starting state, and the format is read only after
        // every line has been fed in.
        FormatSniffer sniffer = {};
        for (const std::string &line : row.lines)
            SniffLine(&sniffer, line.data(), (int)line.size());
        EXPECT_EQ(SniffedFormat(&sniffer), row.format) << row.note;
    }
}
