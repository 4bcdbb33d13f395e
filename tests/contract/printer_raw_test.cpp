// The raw device for line printers and the printer escapes: QUERYESCSUPPORT on every kind of
// device, PASSTHROUGH byte for byte, text laid on the character grid.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <string>

#include "contract/printing_env.h"
#include "core/trace.h"

namespace {

// asked holds the escape as 32 bits and count says how many of its bytes Escape may read; the rows
// expect 2 bytes to be enough and 1 too short.
int query(HDC dc, int escape, int count) {
    int32_t asked = escape;
    return Escape(dc, QUERYESCSUPPORT, count, (LPCSTR)&asked, nullptr);
}

// PASSTHROUGH input starts with a 16-bit length, low byte first, then the bytes: "abc" becomes 03
// 00 61 62 63, as the trace test expects; count is 0 because the length travels in the buffer.
int passthrough(HDC dc, const std::string &bytes) {
    std::string buffer(2, '\0');
    buffer[0] = (char)(bytes.size() & 0xff);
    buffer[1] = (char)(bytes.size() >> 8);
    buffer += bytes;
    return Escape(dc, PASSTHROUGH, 0, buffer.data(), nullptr);
}

// Replaces the whole profile with a [devices] section of two raw printers; Lp has no dpi and is
// laid at 600 as the grid test expects, and Lp300 at 300.
std::string raw_profile(const std::string &name) {
    std::string dir = printing_env(name);
    write_file(dir + "/win.ini",
               "[devices]\nLp=raw," + dir + "/lp.prn\nLp300=raw," + dir + "/lp300.prn,dpi=300\n");
    profile_reload_for_tests();
    return dir;
}

}  // namespace

TEST(Escape, QueryEscSupportPerDevice) {
    raw_profile("escape_query");
    struct Row {
        const char *printer;
        int escape, count;
        bool supported;
        const char *note;
    } rows[] = {
        {"PDF", PASSTHROUGH, 4, false, "pdf draws, it takes no raw bytes"},
        {"PostScript", PASSTHROUGH, 4, false, "ps likewise"},
        {"Lp", PASSTHROUGH, 4, true, "raw file printer"},
        {"Lp", PASSTHROUGH, 2, true, "a 16-bit query"},
        {"PDF", QUERYESCSUPPORT, 4, true, "the query itself, everywhere"},
        {"Lp", QUERYESCSUPPORT, 4, true, "the query itself, everywhere"},
        {"Lp", 4096, 4, false, "an escape nobody supports"},
        {"Lp", PASSTHROUGH, 1, false, "too short to hold the question"},
    };
    for (const Row &row : rows) {
        HDC dc = CreateDCA("WINSPOOL", row.printer, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << row.printer;
        EXPECT_EQ(query(dc, row.escape, row.count) != 0, row.supported)
            << row.printer << ": " << row.note;
        DeleteDC(dc);
    }
}

TEST(Escape, PassthroughReachesTheRawOutputByteForByte) {
    std::string dir = raw_profile("escape_passthrough");
    std::string every;
    for (int b = 0; b < 256; b++) every.push_back((char)b);
    HDC dc = CreateDCA("WINSPOOL", "Lp", nullptr, nullptr);
    DOCINFOA di;
    memset(&di, 0, sizeof di);
    di.cbSize = sizeof di;
    di.lpszDocName = "report.txt";
    // Before StartDocA there is no job to take the bytes.
    EXPECT_EQ(passthrough(dc, "early"), SP_ERROR) << "no document yet";
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(passthrough(dc, "\x1b@abc\r\n"), 7);
    EXPECT_EQ(passthrough(dc, ""), 0);
    // All 256 byte values, including NUL and form feed, pass through unchanged, and the return
    // counts them.
    EXPECT_EQ(passthrough(dc, every), 256);
    EXPECT_GT(EndPage(dc), 0);
    // An empty second page still ends in its own form feed.
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    // With no lpszOutput, the bytes go to the port file lp.prn rather than beside report.txt.
    EXPECT_EQ(read_file(dir + "/lp.prn"), "\x1b@abc\r\n" + every + "\f\f")
        << "each page ends in a form feed";
}

TEST(RawDevice, TextIsLaidOnTheCharacterGrid) {
    std::string dir = raw_profile("raw_grid");
    struct Row {
        const char *printer;
        int dpi;
    } rows[] = {{"Lp", 600}, {"Lp300", 300}};
    for (const Row &row : rows) {
        HDC dc = CreateDCA("WINSPOOL", row.printer, nullptr, nullptr);
        // One character cell is a tenth of an inch wide and a line a sixth of an inch high, e.g.
        // 60 and 100 units at 600 dpi.
        int cw = row.dpi / 10, lh = row.dpi / 6;
        DOCINFOA di;
        memset(&di, 0, sizeof di);
        di.cbSize = sizeof di;
        di.lpszDocName = "r.txt";
        ASSERT_GT(StartDocA(dc, &di), 0);
        StartPage(dc);
        TextOutA(dc, 0, 0, "TITLE", 5);
        TextOutA(dc, 10 * cw, 2 * lh, "indented", 8);
        // "xx" at column 2 replaces the "TL" of "TITLE", which gives "TIxxE".
        TextOutA(dc, 2 * cw, 0, "xx", 2);  // overwrites inside the first row
        TextOutA(dc, 3 * cw + cw / 2, 3 * lh + lh / 2, "a\tb", 3);  // inside a cell; no tab
        EndPage(dc);
        StartPage(dc);
        TextOutA(dc, 0, 0, "two", 3);
        EndPage(dc);
        EndDoc(dc);
        DeleteDC(dc);
        // Expected on page one: row 1 as a bare CR LF, ten blanks before "indented", and the
        // half-cell position truncated to column 3 of row 3 with the tab as a blank; each page
        // ends in a form feed right after its last line.
        std::string file = dir + (row.dpi == 300 ? "/lp300.prn" : "/lp.prn");
        // Line printers need CR LF; a bare LF prints a staircase.
        EXPECT_EQ(read_file(file), "TIxxE\r\n\r\n          indented\r\n   a b\r\n\ftwo\r\n\f")
            << row.printer;
    }
}

TEST(Escape, TraceShowsTheInputBytes) {
    std::string dir = raw_profile("escape_trace");
    std::string trace = dir + "/trace.jsonl";
    // The trace goes to a JSON-lines file and is switched off again before the file is read.
    set_env("PELLMARK_TRACE", trace.c_str());
    trace_reset_for_tests();
    HDC dc = CreateDCA("WINSPOOL", "Lp", nullptr, nullptr);
    // Logged as escape 8 with count 4 and, as input, the four bytes of asked, PASSTHROUGH's 19, in
    // hex low byte first; ret 1 means supported.
    query(dc, PASSTHROUGH, 4);
    // Logged even though no document is open, with the length prefix and "abc" as input bytes.
    passthrough(dc, "abc");
    DeleteDC(dc);
    set_env("PELLMARK_TRACE", nullptr);
    trace_reset_for_tests();
    std::string got = read_file(trace);
    EXPECT_NE(
        got.find("{\"fn\":\"Escape\",\"escape\":8,\"count\":4,\"in\":\"13000000\",\"ret\":1}"),
        std::string::npos)
        << got;
    EXPECT_NE(got.find("\"escape\":19,\"count\":0,\"in\":\"0300616263\""), std::string::npos)
        << got;
}

TEST(RawDevice, DevicePortTakesTheBytesDirectly) {
    std::string dir = printing_env("raw_device_port", "Null=raw,/dev/null\n");
    HDC dc = CreateDCA("WINSPOOL", "Null", nullptr, nullptr);
    DOCINFOA di;
    memset(&di, 0, sizeof di);
    di.cbSize = sizeof di;
    di.lpszDocName = "r.txt";
    // The port is the device itself, so StartDocA succeeding here shows the bytes are not staged
    // in a file beside it.
    ASSERT_GT(StartDocA(dc, &di), 0) << "no temporary file can be made in /dev";
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_EQ(passthrough(dc, "abc"), 3);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
}

TEST(SpoolerFailures, FullDiskGivesOutOfDisk) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    printing_env("out_of_disk", "Full=raw,/dev/full\n");
    HDC dc = CreateDCA("WINSPOOL", "Full", nullptr, nullptr);
    DOCINFOA di;
    memset(&di, 0, sizeof di);
    di.cbSize = sizeof di;
    di.lpszDocName = "r.txt";
    ASSERT_GT(StartDocA(dc, &di), 0);
    EXPECT_GT(StartPage(dc), 0);
    // Writes to /dev/full fail for lack of space, which comes back as SP_OUTOFDISK.
    EXPECT_EQ(passthrough(dc, "abc"), SP_OUTOFDISK);
    EXPECT_EQ(EndPage(dc), SP_OUTOFDISK);
    // After the failed page the document is gone, so EndDoc has nothing to end.
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << "the failed page ended the document";
    DeleteDC(dc);

    // A PDF document finds out no later than at its end.
    dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    // The same DOCINFOA is reused, now with /dev/full as its output.
    di.lpszOutput = "/dev/full";
    // These run in order, and the PDF device may hit the failure at any of these calls, so only
    // the first negative result is checked.
    int results[4] = {StartDocA(dc, &di), StartPage(dc), EndPage(dc), EndDoc(dc)};
    int first_failure = 0;
    for (int r : results)
        if (r < 0 && !first_failure) first_failure = r;
    EXPECT_EQ(first_failure, SP_OUTOFDISK)
        << results[0] << " " << results[1] << " " << results[2] << " " << results[3];
    DeleteDC(dc);
}
