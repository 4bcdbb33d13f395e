// Editing the device mode from the job: the version gate for form name and collation, the
// dropped driver mask and the clamping of 16-bit fields. (The paper lookups and the
// everyday settings are checked through the binary in tests/e2e/setup_table.sh.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "job/options.h"
#include "printer/dev_names.h"
#include "printer/devmode_edit.h"

namespace {

// One row of the Table test: a change made to the job by setup and the DEVMODEA fields EditDevMode
// must leave; form_name is compared as a C string.
struct EditRow {
    const char *note;
    WORD layout_version;
    std::function<void(PrintJob *)> setup;
    DWORD fields;
    short copies, paper_width, collate;
    const char *form_name;
};

// Every row's expected dmFields includes this bit, since the edit names the orientation whatever
// the job sets.
const DWORD ORIENT = DM_ORIENTATION;

TEST(EditDevMode, Table) {
    const EditRow rows[] = {
        {"3.1 layout: form name and collation stay out", 0x30A,
         [](PrintJob *j) {
             strcpy(j->form_id, "a4");
             j->collate = 1;
         },
         ORIENT | DM_PAPERSIZE, 1, 0, 0, ""},
        {"first later layout: form name and collation go in", 0x30B,
         [](PrintJob *j) {
             strcpy(j->form_id, "a4");
             j->collate = 1;
         },
         ORIENT | DM_PAPERSIZE | DM_FORMNAME | DM_COLLATE, 1, 0, 1, "a4"},
        {"0x401 with an unknown form: only the name is sent", 0x401,
         [](PrintJob *j) { strcpy(j->form_id, "Invoice"); }, ORIENT | DM_FORMNAME, 1, 0, 0,
         "Invoice"},
        {"a 31-character form name fills dmFormName with its terminator", 0x401,
         [](PrintJob *j) { memset(j->form_id, 'F', 31); }, ORIENT | DM_FORMNAME, 1, 0, 0,
         "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {"copies above 32767 are clamped", 0x401, [](PrintJob *j) { j->copies = 100000; },
         ORIENT | DM_COPIES, 32767, 0, 0, ""},
        {"copies below -32768 are clamped", 0x401, [](PrintJob *j) { j->copies = -70000; },
         ORIENT | DM_COPIES, -32768, 0, 0, ""},
        {"32767 itself fits", 0x401, [](PrintJob *j) { j->width = 32767; },
         ORIENT | DM_PAPERWIDTH | DM_PAPERSIZE, 1, 32767, 0, ""},
        {"a width of 32768 is clamped, not wrapped to -32768", 0x401,
         [](PrintJob *j) { j->width = 32768; }, ORIENT | DM_PAPERWIDTH | DM_PAPERSIZE, 1, 32767, 0,
         ""},
    };
    for (const EditRow &row : rows) {
        SCOPED_TRACE(row.note);
        PrintJob job;
        InitPrintJob(&job);
        row.setup(&job);
        DEVMODEA dm;
        // Zeroed so every field the edit leaves alone reads 0, which the rows expect for paper
        // width, collation and form name when the job does not set them.
        memset(&dm, 0, sizeof dm);
        dm.dmSpecVersion = row.layout_version;
        dm.dmFields = 0xFFFFFFFF;  // the driver's own mask, which the edit drops
        // Starts at 1, so rows that leave copies alone expect 1 back.
        dm.dmCopies = 1;
        EditDevMode(&job, &dm);
        EXPECT_EQ(row.fields, dm.dmFields);
        EXPECT_EQ(row.copies, dm.dmCopies);
        EXPECT_EQ(row.paper_width, dm.dmPaperWidth);
        EXPECT_EQ(row.collate, dm.dmCollate);
        // dmFormName is read as at most 31 bytes and then cut at its first NUL, so the 31-'F' row
        // matches only if the whole name arrived; byte 31 is then checked for the terminator.
        EXPECT_EQ(std::string(row.form_name), std::string((const char *)dm.dmFormName, 31).c_str());
        EXPECT_EQ(0, dm.dmFormName[31]);
    }
}

// The orientation is always named; without the option it is the printer's own default.
TEST(EditDevMode, OrientationDefaultsToThePrinters) {
    struct Row {
        const char *note;
        short printer_default;
        const char *option;  // null: no orientation option
        short expected;
    } rows[] = {
        {"no option on a portrait printer", DMORIENT_PORTRAIT, nullptr, DMORIENT_PORTRAIT},
        {"no option on a printer set to landscape", DMORIENT_LANDSCAPE, nullptr,
         DMORIENT_LANDSCAPE},
        {"an explicit portrait wins over the printer's landscape", DMORIENT_LANDSCAPE, "portrait",
         DMORIENT_PORTRAIT},
        {"an explicit landscape", DMORIENT_PORTRAIT, "landscape", DMORIENT_LANDSCAPE},
    };
    SortOptionTable();  // the parser looks names up in the sorted table
    for (const Row &row : rows) {
        SCOPED_TRACE(row.note);
        PrintJob job;
        InitPrintJob(&job);
        if (row.option) {
            // 40 bytes is ample: "orientation=" is 12 characters, "landscape" 9 more, plus the NUL
            // makes 22.
            char option[40];
            snprintf(option, sizeof option, "orientation=%s", row.option);
            ParseOption(&job, option);
        }
        DEVMODEA dm;
        memset(&dm, 0, sizeof dm);
        dm.dmSpecVersion = 0x401;
        // The printer's default goes in before the edit, so rows without an option expect it back
        // unchanged.
        dm.dmOrientation = row.printer_default;
        EditDevMode(&job, &dm);
        EXPECT_EQ(row.expected, dm.dmOrientation);
        EXPECT_TRUE(dm.dmFields & DM_ORIENTATION);
    }
}

// A DEVNAMES block as the print dialog returns it, with offsets that may be broken.
HGLOBAL MakeNames(WORD driver, WORD device, WORD port, const std::string &texts) {
    // The block is exactly header plus texts, so an offset at or past that size lies outside it;
    // GMEM_ZEROINIT leaves uncovered bytes 0.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + texts.size());
    char *base = (char *)GlobalLock(block);
    DEVNAMES names = {driver, device, port, 0};
    memcpy(base, &names, sizeof names);
    memcpy(base + sizeof names, texts.data(), texts.size());
    GlobalUnlock(block);
    return block;
}

TEST(ReadChosenPrinter, ReadsNamesOnlyInsideTheBlock) {
    // Offsets count from the start of the block, so the texts begin at sizeof(DEVNAMES):
    // "WINSPOOL\0" takes 9 bytes, putting the device at at + 9, and "Other\0" 6 more, putting the
    // port at at + 15, the final empty string.
    const WORD at = sizeof(DEVNAMES);
    struct Row {
        const char *note;
        WORD driver, device, port;
        std::string texts;
        bool ok;
        const char *device_name;
    } rows[] = {
        {"well formed", at, at + 9, at + 15, std::string("WINSPOOL\0Other\0\0", 16), true, "Other"},
        {"device offset past the block", at, 500, at, std::string("WINSPOOL\0", 9), false, ""},
        {"device offset inside the header", at, 2, at, std::string("WINSPOOL\0", 9), false, ""},
        {"device name without terminator", at, at + 9, at, std::string("WINSPOOL\0Oth", 12), false,
         ""},
        {"empty device name", at, at + 8, at, std::string("WINSPOOL\0", 9), false, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.note);
        HGLOBAL block = MakeNames(row.driver, row.device, row.port, row.texts);
        ChosenPrinter chosen;
        EXPECT_EQ(row.ok, ReadChosenPrinter(block, &chosen));
        // chosen.device is read only when the call succeeds; in the "empty device name" row the
        // device offset, at + 8, lands on WINSPOOL's own terminator.
        EXPECT_STREQ(row.device_name, row.ok ? chosen.device : "");
        GlobalFree(block);
    }
}

TEST(MakeDevNames, NamesTheJobsPrinterForTheDialog) {
    HGLOBAL block = MakeDevNames("pdf", "Drafts", "/srv/drafts/");
    ASSERT_NE(block, nullptr);
    ChosenPrinter chosen;
    ASSERT_TRUE(ReadChosenPrinter(block, &chosen));
    EXPECT_STREQ(chosen.driver, "pdf");
    EXPECT_STREQ(chosen.device, "Drafts");
    EXPECT_STREQ(chosen.port, "/srv/drafts/");
    GlobalFree(block);
    // With a 70000-byte driver name the device name would start past sizeof(DEVNAMES) + 70000,
    // beyond any 16-bit offset, so no block can be made.
    std::string huge(70000, 'x');
    EXPECT_EQ(MakeDevNames(huge.c_str(), "P", ""), nullptr) << "offsets beyond 16 bits";
}

// The dialog's copies reach the device mode unless the dialog kept them there itself.
TEST(TakeDialogCopies, Table) {
    const DWORD C = DM_COPIES, L = DM_COLLATE;
    struct Row {
        const char *note;
        WORD version;
        DWORD fields_before;
        WORD copies;
        DWORD flags;
        DWORD fields;
        short dm_copies, dm_collate;
    } rows[] = {
        {"copies and collation from nCopies and PD_COLLATE", 0x401, 0, 3, PD_COLLATE, C | L, 3, 1},
        {"one copy, nothing named before: nothing named now", 0x401, 0, 1, 0, 0, 1, 0},
        {"one copy over the job's copies: back to one", 0x401, C | L, 1, 0, C | L, 1, 0},
        {"the dialog kept them in the device mode", 0x401, C, 3,
         PD_USEDEVMODECOPIESANDCOLLATE | PD_COLLATE, C, 1, 0},
        {"a count of 0 changes nothing", 0x401, 0, 0, PD_COLLATE, 0, 1, 0},
        {"3.1 layout: copies only", 0x30A, 0, 2, PD_COLLATE, C, 2, 0},
        {"beyond the 16-bit field: clamped", 0x401, 0, 40000, 0, C, 32767, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.note);
        DEVMODEA dm;
        memset(&dm, 0, sizeof dm);
        dm.dmSpecVersion = row.version;
        dm.dmFields = row.fields_before;
        dm.dmCopies = 1;
        // Every row starts from one uncollated copy, so rows that change nothing expect 1 and 0
        // back; in the last row 40000 copies exceed 32767 and are clamped to it.
        dm.dmCollate = DMCOLLATE_FALSE;
        TakeDialogCopies(&dm, row.copies, row.flags);
        EXPECT_EQ(dm.dmFields, row.fields);
        EXPECT_EQ(dm.dmCopies, row.dm_copies);
        EXPECT_EQ(dm.dmCollate, row.dm_collate);
    }
}

}  // namespace
