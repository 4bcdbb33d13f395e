// Fonts on printer device contexts: the GDI height and width rules, the printer's default
// font and its line-printer grid, face fallback by pitch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "contract/printing_env.h"

namespace {

// Metrics and face name as the device context reports them while a font is selected into it.
struct Realised {
    TEXTMETRICA tm;
    std::string face;
};

// Metrics and face of `lf` realised on `dc` (the previous font is selected back).
Realised realise(HDC dc, const LOGFONTA &lf) {
    // Value-initialised, so tm stays all zero if GetTextMetricsA fails.
    Realised r{};
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, &r.tm);
    // Starts as an empty string, so face is defined even if GetTextFaceA writes nothing.
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    r.face = face;
    // The old font goes back in before DeleteObject, because a font that is still selected cannot
    // be deleted, as FontObjects checks.
    SelectObject(dc, old);
    DeleteObject(font);
    return r;
}

// Every field not set here stays zero, so charset, escapement, italic and the rest take their zero
// meaning; snprintf cuts a face longer than LF_FACESIZE-1 and still terminates it.
LOGFONTA logfont(const char *face, LONG height, LONG width, LONG weight, BYTE pitch) {
    LOGFONTA lf;
    memset(&lf, 0, sizeof lf);
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch;
    snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    return lf;
}

}  // namespace

// Lp300 comes from the profile line given here at 300 dpi, while PDF and PostScript are expected
// at 600 dpi, so each row checks the grid at its own resolution.
TEST(DefaultFont, GivesTenCharactersAndSixLinesPerInch) {
    printing_env("default_font", "Lp300=raw,out.prn,dpi=300\n");
    struct Row {
        const char *printer;
        int dpi;
    } rows[] = {{"PDF", 600}, {"Lp300", 300}, {"PostScript", 600}};
    for (const Row &row : rows) {
        HDC dc = CreateDCA("WINSPOOL", row.printer, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << row.printer;
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(dc, &tm)) << row.printer;
        // Ten characters per inch means an average width of dpi/10, e.g. 60 units at 600 dpi or 30
        // at 300; six lines per inch means a line of dpi/6, 100 or 50 units.
        EXPECT_EQ(tm.tmAveCharWidth, row.dpi / 10) << row.printer << ": 10 cpi";
        EXPECT_EQ(tm.tmHeight + tm.tmExternalLeading, row.dpi / 6) << row.printer << ": 6 lpi";
        // The cell holds every glyph: the em is at most the cell, the rest internal leading.
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << row.printer;
        EXPECT_GE(tm.tmInternalLeading, 0) << row.printer;
        EXPECT_LT(tm.tmInternalLeading, tm.tmHeight / 10) << row.printer << ": about 12 pt";
        // GDI sets TMPF_FIXED_PITCH for variable-pitch fonts, so a clear bit is what marks this
        // font as fixed pitch.
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << row.printer << ": fixed pitch";
        // The high nibble of tmPitchAndFamily holds the family, the low bits the pitch and
        // technology flags.
        EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_MODERN) << row.printer;
        EXPECT_EQ(tm.tmWeight, FW_NORMAL) << row.printer;
        char face[LF_FACESIZE];
        // The count GetTextFaceA returns covers the seven letters of the face name and its
        // terminating null.
        EXPECT_EQ(GetTextFaceA(dc, sizeof face, face), 8) << row.printer;
        EXPECT_STREQ(face, "Courier") << row.printer;
        // What the page composer does with it: a font from the default font's own metrics
        // keeps the grid, so 80 columns fit 8 inches and more than 60 lines fit the page.
        LOGFONTA lf = logfont(face, tm.tmHeight, tm.tmAveCharWidth, FW_BOLD, tm.tmPitchAndFamily);
        Realised bold = realise(dc, lf);
        EXPECT_EQ(bold.tm.tmAveCharWidth, tm.tmAveCharWidth) << row.printer;
        EXPECT_EQ(bold.tm.tmHeight + bold.tm.tmExternalLeading, row.dpi / 6) << row.printer;
        // VERTRES divided by the line height counts whole lines on the printable height, e.g. a
        // 600-dpi page divided into lines of 100 units.
        EXPECT_GT(GetDeviceCaps(dc, VERTRES) / (row.dpi / 6), 60) << row.printer;
        DeleteDC(dc);
    }
}

TEST(FontHeight, NegativeIsEmPositiveIsCellWidthStretches) {
    printing_env("font_height");
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    struct Row {
        const char *note;
        LOGFONTA lf;
        int height, internal_leading, ave_width;  // -1: not checked
        const char *face;
        bool fixed;
    } rows[] = {
        {"em height 100 (12 pt)", logfont("Courier New", -100, 0, 400, 0), 113, 13, 60,
         "Liberation Mono", true},
        {"cell height 113 is the same font", logfont("Courier New", 113, 0, 400, 0), 113, 13, 60,
         "Liberation Mono", true},
        {"cell height 100 shrinks the em", logfont("Courier New", 100, 0, 400, 0), 100, 12, 53,
         "Liberation Mono", true},
        {"width 60 stretches the narrower face", logfont("Courier New", 100, 60, 400, 0), 100, 12,
         60, "Liberation Mono", true},
        {"em 50", logfont("Courier New", -50, 0, 700, 0), 57, 7, 30, "Liberation Mono", true},
        {"Arial is proportional", logfont("Arial", -100, 0, 400, 0), 112, 12, -1, "Liberation Sans",
         false},
        {"width on a proportional face", logfont("Arial", -100, 80, 400, 0), 112, 12, 80,
         "Liberation Sans", false},
        {"a missing fixed face stays fixed", logfont("Lucida Console", -100, 0, 400, 0), -1, -1, -1,
         nullptr, true},
        {"FIXED_PITCH asks for a fixed fallback", logfont("No Such Face", -100, 0, 400, 1), -1, -1,
         -1, nullptr, true},
        {"FF_MODERN asks for a fixed fallback", logfont("No Such Face", -100, 0, 400, 0x32), -1, -1,
         -1, nullptr, true},
        // The printer's face at another size is its TrueType face: -pitch=10 at 600 dpi.
        {"Courier at 10 points: Windows ascent and descent", logfont("Courier", -83, 0, 400, 0x30),
         94, 11, 50, "Liberation Mono", true},
        // A named face wins over the pitch and family that the default font hands on.
        {"Times New Roman with FF_MODERN stays proportional",
         logfont("Times New Roman", -100, 0, 400, 0x30), 111, 11, -1, "Liberation Serif", false},
        {"Arial with FIXED_PITCH stays proportional", logfont("Arial", 100, 60, 700, 0x31), 100, 10,
         60, "Liberation Sans", false},
    };
    // Negative heights ask for the em and positive ones for the cell: -100 gives a 113 cell with
    // 13 internal leading, while a cell of 100 shrinks the em to 88 and the average width from 60
    // to 53.
    for (const Row &row : rows) {
        Realised r = realise(dc, row.lf);
        // A -1 in a row, or a null face, skips that check, so the fallback rows check only the
        // pitch and the invariants below.
        if (row.height >= 0) {
            EXPECT_EQ(r.tm.tmHeight, row.height) << row.note;
        }
        if (row.internal_leading >= 0) {
            EXPECT_EQ(r.tm.tmInternalLeading, row.internal_leading) << row.note;
        }
        if (row.ave_width >= 0) {
            EXPECT_EQ(r.tm.tmAveCharWidth, row.ave_width) << row.note;
        }
        if (row.face) {
            EXPECT_EQ(r.face, row.face) << row.note;
        }
        // Same inverted bit as in the default font test; the pitch byte and the face are printed
        // to show which fallback was chosen.
        EXPECT_EQ((r.tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, row.fixed)
            << row.note << ": tmPitchAndFamily " << (int)r.tm.tmPitchAndFamily << " face "
            << r.face;
        EXPECT_EQ(r.tm.tmAscent + r.tm.tmDescent, r.tm.tmHeight) << row.note;
        // The weight comes back exactly as requested, 400 or 700, also when the face is
        // substituted.
        EXPECT_EQ(r.tm.tmWeight, row.lf.lfWeight) << row.note;
    }
    DeleteDC(dc);
}

TEST(FontObjects, SelectionAndDeletion) {
    printing_env("font_objects");
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    LOGFONTA lf = logfont("Courier New", -100, 0, 400, 0);
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    HGDIOBJ original = SelectObject(dc, font);
    // The first SelectObject returns the font the context was created with.
    EXPECT_NE(original, nullptr) << "a new context has a font selected";
    // DeleteObject refuses a font while any context still has it selected.
    EXPECT_FALSE(DeleteObject(font)) << "still selected";
    // The context's own font cannot be deleted either, even while it is not selected.
    EXPECT_FALSE(DeleteObject(original)) << "the context's own font";
    // Selecting the original back returns the font it replaces, which frees that font for
    // deletion.
    EXPECT_EQ(SelectObject(dc, original), (HGDIOBJ)font);
    EXPECT_TRUE(DeleteObject(font));
    // A deleted handle no longer selects, and SelectObject signals this with null.
    EXPECT_EQ(SelectObject(dc, font), nullptr) << "a deleted font";
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    DeleteDC(dc);
}
