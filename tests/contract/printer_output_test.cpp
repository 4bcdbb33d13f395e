// Documents on the file printers, checked in the real output: PDF through poppler's tools,
// raw bytes byte for byte; the abort procedure, cancelled documents and spooler failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "contract/printing_env.h"
#include "core/trace.h"
#include "support/command_output.h"

namespace {

// The names in a folder, sorted, separated by blanks.
std::string listing(const std::string &dir) {
    std::string names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names += e.path().filename().string() + " ";
    // The names are joined with blanks and sorted by the shell, and the result keeps a trailing
    // blank, so an expected listing reads like "win.ini ".
    return command_output("printf '%s' '" + names + "' | tr ' ' '\\n' | sort | tr '\\n' ' '");
}

// A null lpszOutput leaves the spooler to derive the target from the document name and the
// printer, as the targets test checks.
DOCINFOA docinfo(const char *name, const char *output = nullptr) {
    DOCINFOA di;
    memset(&di, 0, sizeof di);
    di.cbSize = sizeof di;
    di.lpszDocName = name;
    di.lpszOutput = output;
    return di;
}

// Clones whatever font dc has selected, keeping its height, width and pitch-and-family so text
// stays on the grid; only weight and underline change, and the caller owns the returned font.
HFONT font(HDC dc, LONG weight, BYTE underline) {
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    LOGFONTA lf;
    memset(&lf, 0, sizeof lf);
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    lf.lfWeight = weight;
    lf.lfUnderline = underline;
    lf.lfPitchAndFamily = tm.tmPitchAndFamily;
    GetTextFaceA(dc, LF_FACESIZE, lf.lfFaceName);
    return CreateFontIndirectA(&lf);
}

// Grid of the 600-dpi default font: 60 units per column and 100 per line, i.e. 10 cpi and 6 lpi,
// so column 70 lands at x=4200.
void text(HDC dc, int column, int line, const char *s) {
    TextOutA(dc, column * 60, line * 100, s, (int)strlen(s));
}

int abort_calls = 0;
int abort_after = 0;
// Answers TRUE until its abort_after-th call: with abort_after 1 the first call makes abort_calls
// 1, and 1 < 1 is FALSE; each test resets both counters before installing it.
BOOL CALLBACK counting_abort(HDC, int) { return ++abort_calls < abort_after; }

}  // namespace

TEST(PdfOutput, SearchableTextEmbeddedFontsAndTheGrid) {
    std::string dir = printing_env("pdf_output");
    std::filesystem::create_directories(dir + "/reports");
    std::string report = dir + "/reports/r.txt";
    write_file(report, "report");
    // Letter paper, which pdfinfo reports as 612 x 792 points below.
    DEVMODEA letter = devmode_with(DM_PAPERSIZE, DMPAPER_LETTER, 0, 0, 0);
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, &letter);
    ASSERT_NE(dc, nullptr);
    // Both are cloned from the context's default font, before any other font is selected into it.
    HFONT bold = font(dc, FW_BOLD, 0), underline = font(dc, FW_NORMAL, 1);
    // normal keeps the context's original font, the one SelectObject hands back.
    HGDIOBJ normal = SelectObject(dc, font(dc, FW_NORMAL, 0));
    DOCINFOA di = docinfo(report.c_str());
    EXPECT_GT(StartDocA(dc, &di), 0);
    EXPECT_GT(StartPage(dc), 0);
    text(dc, 0, 0, "Hello, world");
    text(dc, 0, 1,
         "caf\xe9 \xb7 \x80 A\x81"
         "B");  // café · € A, an undefined byte, B
    SelectObject(dc, bold);
    text(dc, 0, 2, "BOLD");
    SelectObject(dc, underline);
    text(dc, 5, 2, "under");
    std::string columns;
    for (int i = 0; i < 8; i++) columns += "1234567890";
    text(dc, 0, 3, columns.c_str());
    text(dc, 70, 4, "col71");
    // A ruler of 61 ticks every 10 units along y=600: multiples of 50 reach down to 620, the
    // others to 610.
    for (int x = 0; x <= 600; x += 10) {
        MoveToEx(dc, x, 600, nullptr);
        LineTo(dc, x, x % 50 ? 610 : 620);
    }
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(StartPage(dc), 0);
    text(dc, 0, 0, "Page two");
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteObject(SelectObject(dc, normal));
    DeleteDC(dc);
    DeleteObject(bold);
    DeleteObject(underline);

    std::string pdf = dir + "/reports/r.pdf";
    // The PDF takes the report's name with .txt replaced by .pdf in the same folder, and no
    // temporary file may remain beside it.
    EXPECT_EQ(listing(dir + "/reports"), "r.pdf r.txt ") << "beside the report, no leftovers";
    std::string info = command_output("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
    std::string fonts = command_output("pdffonts '" + pdf + "'");
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationMono-Bold"), std::string::npos) << fonts;
    // pdffonts prints "no" in its embedded column for any font not embedded, so that word must not
    // appear.
    EXPECT_EQ(fonts.find(" no  "), std::string::npos) << "every font embedded\n" << fonts;
    std::string page = command_output("pdftotext -layout -f 1 -l 1 '" + pdf + "' -");
    EXPECT_NE(page.find("Hello, world"), std::string::npos) << page;
    // pdftotext writes UTF-8, so the single bytes é, · and € sent through TextOutA must come back
    // as those characters.
    EXPECT_NE(page.find("caf\u00e9 \u00b7 \u20ac A B"), std::string::npos) << page;
    EXPECT_NE(page.find("BOLD under"), std::string::npos) << page;
    EXPECT_NE(page.find(columns), std::string::npos) << page;
    // Column 71 of the grid stays column 71 in the text layout.
    size_t line = page.find("col71");
    ASSERT_NE(line, std::string::npos) << page;
    // The distance from the preceding newline to "col71" is its zero-based column; 70 is the 71st
    // column, where text(dc, 70, ...) put it.
    EXPECT_EQ(line - page.rfind('\n', line) - 1, 70u) << page;
    EXPECT_NE(command_output("pdftotext -f 2 -l 2 '" + pdf + "' -").find("Page two"),
              std::string::npos);
}

TEST(PdfOutput, OutputNameDirectoryPortAndCommandPort) {
    // DIR stands for the test folder: a port ending in a slash names an output folder, and one
    // starting with "|" pipes the output into a shell command.
    std::string dir =
        printing_env("pdf_targets", "ToDir=pdf,DIR/out/\nToCmd=ps,|cat > DIR/piped.ps\n");
    std::string ini = read_file(dir + "/win.ini");
    // Every DIR is replaced by the real folder before the profile is reloaded, so the new printer
    // lines point into this test's folder.
    for (size_t at; (at = ini.find("DIR")) != std::string::npos;) ini.replace(at, 3, dir);
    write_file(dir + "/win.ini", ini);
    profile_reload_for_tests();
    std::filesystem::create_directories(dir + "/out");
    struct Row {
        const char *printer;
        std::string doc, output, expect;
        const char *magic;
    } rows[] = {
        {"PDF", dir + "/a.txt", dir + "/chosen.pdf", dir + "/chosen.pdf", "%PDF"},
        {"PostScript", dir + "/notes.v2.txt", "", dir + "/notes.v2.ps", "%!PS"},
        {"ToDir", "some/where/b.txt", "", dir + "/out/b.pdf", "%PDF"},
        {"ToCmd", "c.txt", "", dir + "/piped.ps", "%!PS"},
        {"PDF", dir + "/same.pdf", "", dir + "/same-2.pdf", "%PDF"},
    };
    // Written before the loop so the last row finds same.pdf already taken and must write
    // same-2.pdf instead of replacing it.
    write_file(dir + "/same.pdf", "the report itself");
    for (const Row &row : rows) {
        HDC dc = CreateDCA("WINSPOOL", row.printer, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << row.printer;
        // An empty expected output stands for a null lpszOutput; then PostScript turns
        // notes.v2.txt into notes.v2.ps, replacing only the last extension, and ToDir keeps only
        // the base name b.
        DOCINFOA di = docinfo(row.doc.c_str(), row.output.empty() ? nullptr : row.output.c_str());
        EXPECT_GT(StartDocA(dc, &di), 0) << row.doc;
        StartPage(dc);
        TextOutA(dc, 0, 0, "x", 1);
        EndPage(dc);
        EXPECT_GT(EndDoc(dc), 0) << row.doc;
        DeleteDC(dc);
        // The first four bytes identify the format, %PDF or %!PS, whichever printer or port
        // produced the file.
        EXPECT_EQ(read_file(row.expect).substr(0, 4), row.magic) << row.doc << " -> " << row.expect;
    }
    EXPECT_EQ(read_file(dir + "/same.pdf"), "the report itself") << "a report is never replaced";
}

TEST(Abort, FalseFromTheAbortProcedureCancelsTheJob) {
    std::string dir = printing_env("abort");
    struct Row {
        int after;          // the abort procedure answers FALSE at its n-th call
        int first_failing;  // index of the first call below that gives SP_APPABORT
    } rows[] = {{1, 0}, {2, 1}, {3, 2}};
    for (const Row &row : rows) {
        HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
        abort_calls = 0;
        abort_after = row.after;
        EXPECT_GT(SetAbortProc(dc, counting_abort), 0);
        std::string out = dir + "/aborted.pdf";
        DOCINFOA di = docinfo("doc", out.c_str());
        ASSERT_GT(StartDocA(dc, &di), 0);
        // List-initialisation evaluates its clauses left to right, so the calls run in this order;
        // since StartDocA succeeds even when the first answer is FALSE, the table has the n-th
        // consultation come in the call at index n-1.
        int results[5] = {StartPage(dc), EndPage(dc), StartPage(dc), EndPage(dc), EndDoc(dc)};
        for (int i = 0; i < 5; i++) {
            if (i < row.first_failing)
                EXPECT_GT(results[i], 0) << "abort at call " << row.after << ", call " << i;
            else
                EXPECT_EQ(results[i], SP_APPABORT)
                    << "abort at call " << row.after << ", call " << i;
        }
        // Drawing fails once the job has been cancelled.
        EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1));
        DeleteDC(dc);
        // The cancelled output is removed, so the folder holds only the profile.
        EXPECT_EQ(listing(dir), "win.ini ") << "abort at call " << row.after;
    }
}

TEST(Abort, DrawingCallsGiveTheAbortProcedureItsTurn) {
    std::string dir = printing_env("abort_drawing");
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    abort_calls = 0;
    // High enough never to cancel, so only the number of calls is observed.
    abort_after = 1000;
    SetAbortProc(dc, counting_abort);
    std::string out = dir + "/d.pdf";
    DOCINFOA di = docinfo("doc", out.c_str());
    StartDocA(dc, &di);
    StartPage(dc);
    int before = abort_calls;
    for (int i = 0; i < 100; i++) TextOutA(dc, 0, i * 100, "line", 4);
    // A page of 100 TextOutA calls must consult the procedure at least three times, not only at
    // page and document boundaries.
    EXPECT_GE(abort_calls - before, 3) << "called during a page of drawing";
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
}

TEST(DeleteDC, MidDocumentLeavesNothingBehind) {
    std::string dir = printing_env("delete_mid", "Lp=raw,DIR/lp.prn\n");
    std::string ini = read_file(dir + "/win.ini");
    // Only the first DIR is replaced, since this profile line has just one.
    ini.replace(ini.find("DIR"), 3, dir);
    write_file(dir + "/win.ini", ini);
    profile_reload_for_tests();
    const char *printers[] = {"PDF", "PostScript", "Lp"};
    for (const char *printer : printers) {
        HDC dc = CreateDCA("WINSPOOL", printer, nullptr, nullptr);
        std::string report = dir + "/report.txt";
        DOCINFOA di = docinfo(report.c_str());
        ASSERT_GT(StartDocA(dc, &di), 0) << printer;
        StartPage(dc);
        TextOutA(dc, 0, 0, "partial", 7);
        EndPage(dc);
        StartPage(dc);
        // DeleteDC succeeds with a second page still open.
        EXPECT_TRUE(DeleteDC(dc)) << printer;
        // Neither the finished first page nor any temporary file may remain, for any of the three
        // printers.
        EXPECT_EQ(listing(dir), "win.ini ") << printer;
    }
}

TEST(SpoolerFailures, UnwritableTargetAndFaultKnob) {
    std::string dir = printing_env("failures");
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    std::string missing = dir + "/no/such/folder/out.pdf";
    DOCINFOA di = docinfo("doc", missing.c_str());
    // A target in a missing folder fails at StartDocA with SP_ERROR, and no document begins, so
    // the calls after it fail as well.
    EXPECT_EQ(StartDocA(dc, &di), SP_ERROR);
    EXPECT_EQ(StartPage(dc), SP_ERROR) << "no document";
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no document";
    struct Row {
        const char *knob;
        int expect[4];  // StartDocA, StartPage, EndPage, EndDoc
    } rows[] = {
        {"StartDocA=-4", {-4, -1, -1, -1}},
        {"StartPage#1=-1", {1, -1, -1, 1}},
        {"EndPage=-5", {1, 1, -5, 1}},
        {"EndDoc=-4", {1, 1, 1, -4}},
    };
    std::string out = dir + "/f.pdf";
    DOCINFOA good = docinfo("doc", out.c_str());
    for (const Row &row : rows) {
        // The value after "=" is the result forced on that call; a forced StartDocA failure leaves
        // the page calls and EndDoc at -1 because no document began.
        set_env("PELLMARK_FAULTS", row.knob);
        trace_reset_for_tests();
        int got[4] = {StartDocA(dc, &good), StartPage(dc), EndPage(dc), EndDoc(dc)};
        for (int i = 0; i < 4; i++) {
            // A positive expectation demands only success, not a particular count.
            if (row.expect[i] > 0)
                EXPECT_GT(got[i], 0) << row.knob << " call " << i;
            else
                EXPECT_EQ(got[i], row.expect[i]) << row.knob << " call " << i;
        }
        // Ends whatever a row left open, so the next row's StartDocA begins on an idle context.
        AbortDoc(dc);
    }
    // Cleared so that later tests run without forced failures.
    set_env("PELLMARK_FAULTS", nullptr);
    trace_reset_for_tests();
    DeleteDC(dc);
}
