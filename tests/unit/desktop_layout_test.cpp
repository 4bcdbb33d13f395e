// The desktop dialogs' measures and texts: dialog units to pixels as Windows rounds them, and
// dialog texts (Windows-1252, "&" mnemonics) as GTK wants them.
#include <gtest/gtest.h>

#include <string>

#include "desktop/desktop_layout.h"

namespace {

TEST(DesktopLayout, DialogUnitsRoundToTheNearestPixel) {
    struct Row {
        const char *note;
        DialogUnits units;
        int x, y, px, py;
    } rows[] = {
        {"help dialog width and height", {7, 13}, 407, 334, 712, 543},
        {"origin", {7, 13}, 0, 0, 0, 0},
        {"half a pixel rounds up", {6, 12}, 1, 1, 2, 2},  // 1.5 px, 1.5 px
        {"under half rounds down", {5, 11}, 1, 1, 1, 1},  // 1.25 px, 1.375 px
        {"progress button", {7, 13}, 28, 16, 49, 26},     // 49 px, 26 px
        {"negative place", {7, 13}, -4, -8, -7, -13},
    };
    // Pixels are x·units/4 and y·units/8, rounded to nearest: for the help dialog 407·7/4 = 712.25
    // gives 712 and 334·13/8 = 542.75 gives 543.
    for (const Row &r : rows) {
        EXPECT_EQ(r.px, dialog_units_x(&r.units, r.x)) << r.note;
        EXPECT_EQ(r.py, dialog_units_y(&r.units, r.y)) << r.note;
    }
}

// out holds 256 bytes, so size must not exceed 256; rows pass smaller sizes to check how the text
// is cut.
std::string mnemonic(const char *text, size_t size = 256) {
    char out[256];
    desktop_mnemonic(text, out, size);
    return out;
}

std::string utf8(const char *text, size_t size = 256) {
    char out[256];
    desktop_utf8(text, out, size);
    return out;
}

TEST(DesktopLayout, MnemonicsAndCodePage) {
    struct Row {
        const char *note;
        std::string got;
        const char *expected;
    } rows[] = {
        {"mark", mnemonic("&Cancel"), "_Cancel"},
        {"doubled ampersand is plain", mnemonic("Save && Print"), "Save & Print"},
        {"three ampersands", mnemonic("a&&&b"), "a&_b"},
        {"underscore stays literal", mnemonic("form_id"), "form__id"},
        {"ampersand at the end", mnemonic("x&"), "x_"},
        {"no marks without mnemonics", utf8("&Cancel_"), "&Cancel_"},
        {"Windows-1252 letters", utf8("caf\xe9 \x80 \xbd"), "caf\xc3\xa9 \xe2\x82\xac \xc2\xbd"},
        {"undefined byte", utf8("a\x81z"), "a\xef\xbf\xbdz"},
        {"cut at a character, not inside one", utf8("ab\xe9", 4), "ab"},
        {"cut keeps whole characters", utf8("\x80\x80", 5), "\xe2\x82\xac"},
        {"empty buffer size 1", utf8("abc", 1), ""},
    };
    // In the cut rows, "ab\xe9" with size 4 drops the é whole because its two UTF-8 bytes plus
    // "ab" and the NUL need 5; each \x80 becomes three bytes, so size 5 holds one (3 + NUL) but
    // not two.
    for (const Row &r : rows) EXPECT_EQ(r.expected, r.got) << r.note;
}

}  // namespace
