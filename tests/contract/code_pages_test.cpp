// CharToOemA and OemToCharA against glibc's iconv tables, for the code page pairs chosen by
// PELLMARK_CODEPAGE and the profile's [pellmark] keys.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "gdi/code_pages.h"
#include "kernel/profile.h"
#include "platform/windows_services.h"
#include "support/test_support.h"

namespace {

// One byte converted by iconv, or -1 when iconv has no counterpart for it.
int iconv_byte(const std::string &to, const std::string &from, unsigned char b) {
    // A converter is opened for each byte, so nothing carries over from the byte before; -2,
    // unlike -1, means iconv has no converter for the pair at all.
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == (iconv_t)-1) return -2;
    char in[1] = {(char)b}, out[8];
    char *ip = in, *op = out;
    size_t il = 1, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    // The call with no input flushes what the converter still holds; only exactly one output byte
    // counts, so a failure, an empty result or a longer spelling gives -1.
    if (r != (size_t)-1) r = iconv(cd, nullptr, nullptr, &op, &ol);
    iconv_close(cd);
    return (r == (size_t)-1 || op - out != 1) ? -1 : (unsigned char)out[0];
}

unsigned char convert(BOOL(WINAPI *call)(LPCSTR, LPSTR), unsigned char b) {
    // The output starts as nonzero bytes so that a call writing nothing is not read as a
    // conversion to 0; the call's own return value is not looked at here.
    char in[2] = {(char)b, 0}, out[2] = {1, 1};
    call(in, out);
    return (unsigned char)out[0];
}

// Chooses the code pages afresh from this environment and profile text.
void Choose(const char *codepage, const std::string &profile) {
    // The profile is reloaded before the code pages, since the code page choice reads the
    // profile's [pellmark] keys; each call writes win.ini over again.
    std::string dir = test_dir("code_pages");
    write_file(dir + "/win.ini", profile);
    set_env("PELLMARK_PROFILE", (dir + "/win.ini").c_str());
    set_env("PELLMARK_CODEPAGE", codepage);
    profile_reload_for_tests();
    code_pages_reload_for_tests();
}

class CodePages : public ::testing::Test {
   protected:
    // Each test ends on the default choice, no PELLMARK_CODEPAGE and an empty profile, so the
    // tests after it start from the 1252 and 850 pair.
    void TearDown() override { Choose(nullptr, ""); }
};

}  // namespace

TEST_F(CodePages, EveryByteAgreesWithIconvOrIsABestFit) {
    struct Pair {
        const char *codepage;
        int ansi, oem;
    } pairs[] = {{nullptr, 1252, 850}, {"1250", 1250, 852}, {"1251", 1251, 866},
                 {"1253", 1253, 737},  {"1255", 1255, 862}, {"1257", 1257, 775}};
    for (const Pair &pair : pairs) {
        Choose(pair.codepage, "");
        ASSERT_EQ(ansi_code_page(), pair.ansi) << "PELLMARK_CODEPAGE " << pair.ansi;
        ASSERT_EQ(oem_code_page(), pair.oem) << "the DOS pair of " << pair.ansi;
        std::string ansi = "CP" + std::to_string(pair.ansi), oem = "CP" + std::to_string(pair.oem);
        struct Direction {
            const char *name;
            BOOL(WINAPI *call)(LPCSTR, LPSTR);
            std::string from, to;
        } directions[] = {{"CharToOemA", CharToOemA, ansi, oem},
                          {"OemToCharA", OemToCharA, oem, ansi}};
        for (const Direction &d : directions) {
            ASSERT_NE(iconv_byte(d.to, d.from, 'A'), -2) << "iconv lacks " << d.from << "/" << d.to;
            // Byte 0 is left out: convert passes each byte as a one-byte string, and 0 would end
            // that string at once.
            for (int b = 1; b < 256; b++) {
                int expect = iconv_byte(d.to, d.from, (unsigned char)b);
                unsigned char got = convert(d.call, (unsigned char)b);
                // Bytes under 0x80 must come back unchanged, whatever iconv answers for them.
                if (b < 0x80) expect = b;  // the same in every pair
                // When iconv gives -1, only the range check below applies; any other value must be
                // matched byte for byte.
                if (expect >= 0) {
                    EXPECT_EQ(got, expect)
                        << d.name << " " << d.from << " byte 0x" << std::hex << b;
                } else {
                    // A best fit is a printable character of the target, never a control byte.
                    EXPECT_GE(got, 0x20) << d.name << " " << d.from << " byte 0x" << std::hex << b;
                    EXPECT_NE(got, 0x7f) << d.name << " " << d.from << " byte 0x" << std::hex << b;
                }
            }
        }
    }
}

TEST_F(CodePages, BestFitsAndWholeTexts) {
    Choose(nullptr, "");
    struct Row {
        const char *note;
        BOOL(WINAPI *call)(LPCSTR, LPSTR);
        std::string in, expect;
    } rows[] = {
        {"accented letters exist in both", CharToOemA, "\xe9\xe8\xfc\xc7", "\x82\x8a\x81\x80"},
        {"accent dropped when missing", CharToOemA, "\x8a\x8e", "SZ"},
        {"typographic quotes become plain", CharToOemA, "\x93x\x94", "\"x\""},
        {"the first letter of a longer spelling", CharToOemA, "\x85\x80", ".E"},
        {"undefined ANSI byte", CharToOemA, "\x81", "?"},
        {"middle dot", CharToOemA, "\xb7", "\xfa"},
        {"box drawing", OemToCharA, "\xda\xc4\xbf\xb3", "+-+|"},
        {"shades have no fit", OemToCharA, "\xb0\xdb", "??"},
        {"empty text", OemToCharA, "", ""},
    };
    for (const Row &row : rows) {
        char out[16];
        // Filling with 'Z' lets the last two checks show that the call wrote its terminator right
        // after the converted bytes and nothing past it.
        memset(out, 'Z', sizeof out);
        EXPECT_TRUE(row.call(row.in.c_str(), out)) << row.note;
        EXPECT_EQ(std::string(out), row.expect) << row.note;
        EXPECT_EQ(out[row.in.size()], 0) << row.note << ": terminator";
        EXPECT_EQ(out[row.in.size() + 1], 'Z') << row.note << ": nothing beyond";
    }
    // The same buffer as source and destination must convert in place.
    char same[] = "caf\xe9";
    EXPECT_TRUE(CharToOemA(same, same));
    EXPECT_EQ(std::string(same), "caf\x82") << "in place";
    // A null source gives FALSE.
    EXPECT_FALSE(CharToOemA(nullptr, same));
}

TEST_F(CodePages, ChosenByEnvironmentThenProfile) {
    struct Row {
        const char *note;
        const char *codepage;
        std::string profile;
        int ansi, oem;
        unsigned unicode_of_c0;  // the character of byte 0xC0 in the ANSI code page
    } rows[] = {
        {"default", nullptr, "", 1252, 850, 0xC0},
        {"environment", "1251", "", 1251, 866, 0x410},
        {"profile", nullptr, "[pellmark]\ncodepage=1250\n", 1250, 852, 0x154},
        {"environment beats profile", "1253", "[pellmark]\ncodepage=1250\n", 1253, 737, 0x390},
        {"profile's OEM page", nullptr, "[pellmark]\ncodepage=1251\noemcodepage=855\n", 1251, 855,
         0x410},
        {"unknown code page: 1252", "99999", "", 1252, 850, 0xC0},
        {"not a number: the profile's", "cyrillic", "[pellmark]\ncodepage=1251\n", 1251, 866,
         0x410},
        {"no DOS pair in the C library: no translation", "1256", "", 1256, 1256, 0x6C1},
    };
    // The rows set the order of choice: PELLMARK_CODEPAGE, then the profile's codepage key, then
    // 1252. A value that is not a number or not known is passed over, and a page with no DOS pair
    // becomes its own OEM page.
    for (const Row &row : rows) {
        Choose(row.codepage, row.profile);
        EXPECT_EQ(ansi_code_page(), row.ansi) << row.note;
        EXPECT_EQ(oem_code_page(), row.oem) << row.note;
        // Checking the byte-to-Unicode table at 0xC0, not only the page numbers, shows that the
        // table was rebuilt for the chosen page.
        EXPECT_EQ(ansi_unicode()[0xC0], row.unicode_of_c0) << row.note;
    }
}
