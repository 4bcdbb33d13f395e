// The print dialog of our layer, pressed OK at once through its fault knob: where it starts
// and where it hands back the copies, as the documented dialog does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/trace.h"
#include "printing_env.h"

namespace {

// A movable block holding `dm`.
HGLOBAL block_of(const DEVMODEA &dm) {
    // The dialog takes its device mode as a movable global block, so the DEVMODE is copied into a
    // fresh one and unlocked before the block is handed over; press_ok frees it again.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof dm);
    memcpy(GlobalLock(block), &dm, sizeof dm);
    GlobalUnlock(block);
    return block;
}

// A DEVNAMES block of three names.
HGLOBAL names_of(const char *driver, const char *device, const char *port) {
    // Building with std::string keeps the embedded terminators. For driver "pdf", device "Old",
    // port "/srv/old/", the texts are "pdf\0Old\0/srv/old/\0", 18 bytes.
    std::string texts = std::string(driver) + '\0' + device + '\0' + port + '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVNAMES) + texts.size());
    char *base = (char *)GlobalLock(block);
    // DEVNAMES offsets count bytes from the block's start, so the names begin right after the
    // header. In the example above the driver sits at the header's size, the device 4 bytes later
    // and the port 8 bytes later; the default flag is 0.
    WORD at = sizeof(DEVNAMES);
    DEVNAMES names = {at, (WORD)(at + strlen(driver) + 1),
                      (WORD)(at + strlen(driver) + strlen(device) + 2), 0};
    memcpy(base, &names, sizeof names);
    memcpy(base + sizeof names, texts.data(), texts.size());
    GlobalUnlock(block);
    return block;
}

// `which` picks the driver (0), device (1) or output port (2) name out of a DEVNAMES block by its
// stored offset.
std::string name_at(HGLOBAL names, int which) {
    const char *base = (const char *)GlobalLock(names);
    const DEVNAMES *n = (const DEVNAMES *)base;
    WORD offsets[3] = {n->wDriverOffset, n->wDeviceOffset, n->wOutputOffset};
    std::string text = base + offsets[which];
    GlobalUnlock(names);
    return text;
}

// The dialog structure and a copy of its device mode, kept after press_ok has freed the hDevMode
// block.
struct Result {
    BOOL ok;
    PRINTDLGA dialog;
    DEVMODEA dm;
};

// Runs the dialog with OK pressed at once; frees what it hands back except hDevNames.
Result press_ok(PRINTDLGA dialog) {
    // The fault knob makes PrintDlgA return as if OK were pressed. The trace reset follows each
    // change of the knob, here and at the end, so the knob covers only this call.
    set_env("PELLMARK_FAULTS", "PrintDlgA=1");
    trace_reset_for_tests();
    Result r;
    // Zeroed so `dm` stays all zero when the dialog hands back no device mode.
    memset(&r, 0, sizeof r);
    dialog.lStructSize = sizeof dialog;
    r.ok = PrintDlgA(&dialog);
    r.dialog = dialog;
    // Only the device mode is copied out and freed; hDevNames stays with the caller, who reads it
    // and then frees it.
    if (dialog.hDevMode) {
        memcpy(&r.dm, GlobalLock(dialog.hDevMode), sizeof r.dm);
        GlobalUnlock(dialog.hDevMode);
        GlobalFree(dialog.hDevMode);
    }
    set_env("PELLMARK_FAULTS", nullptr);
    trace_reset_for_tests();
    return r;
}

TEST(PrintDialog, CopiesComeBackInNCopiesUnlessTheDeviceModeKeepsThem) {
    printing_env("dialog_copies");
    DEVMODEA dm = devmode_with(DM_COPIES | DM_COLLATE | DM_ORIENTATION, 0, 0, 0, 1);
    strcpy((char *)dm.dmDeviceName, "PDF");
    dm.dmCopies = 3;
    dm.dmCollate = DMCOLLATE_TRUE;
    struct Row {
        const char *note;
        DWORD flags;
        WORD n_copies;
        bool pd_collate;
        short dm_copies, dm_collate;
    } rows[] = {
        {"the program prints them: nCopies and PD_COLLATE, one copy in the device mode", 0, 3, true,
         1, DMCOLLATE_FALSE},
        {"the driver prints them: the device mode keeps them, nCopies is 1",
         PD_USEDEVMODECOPIESANDCOLLATE, 1, false, 3, DMCOLLATE_TRUE},
    };
    // Each row builds a new hDevMode block, because press_ok frees the one it gets back.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.note);
        PRINTDLGA dialog;
        memset(&dialog, 0, sizeof dialog);
        dialog.hDevMode = block_of(dm);
        dialog.Flags = PD_NOSELECTION | PD_NOPAGENUMS | row.flags;
        Result r = press_ok(dialog);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.dialog.nCopies, row.n_copies);
        EXPECT_EQ((r.dialog.Flags & PD_COLLATE) != 0, row.pd_collate);
        EXPECT_EQ(r.dm.dmCopies, row.dm_copies);
        EXPECT_EQ(r.dm.dmCollate, row.dm_collate);
        // press_ok leaves hDevNames to the caller.
        GlobalFree(r.dialog.hDevNames);
    }
}

TEST(PrintDialog, StartsOnThePrinterHDevNamesNames) {
    std::string dir = printing_env("dialog_names", "Other=ps,.\n");
    struct Row {
        const char *note;
        const char *driver, *device, *port;
        const char *device_back, *driver_back, *port_back;
    } rows[] = {
        {"a spooler printer without a device mode", "WINSPOOL", "Other", "", "Other", "WINSPOOL",
         ""},
        {"a driver-road printer the spooler does not know keeps driver and port", "pdf", "Old",
         "/srv/old/", "Old", "pdf", "/srv/old/"},
        {"a name nobody knows falls back to the default printer", "WINSPOOL", "Nobody", "", "PDF",
         "WINSPOOL", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.note);
        PRINTDLGA dialog;
        memset(&dialog, 0, sizeof dialog);
        dialog.hDevNames = names_of(row.driver, row.device, row.port);
        // With no hDevMode given, the returned copies must come from this nCopies.
        dialog.nCopies = 2;
        Result r = press_ok(dialog);
        ASSERT_TRUE(r.ok);
        EXPECT_STREQ((const char *)r.dm.dmDeviceName, row.device_back);
        // The returned DEVNAMES must name the same device as the returned DEVMODE.
        EXPECT_EQ(name_at(r.dialog.hDevNames, 1), row.device_back);
        EXPECT_EQ(name_at(r.dialog.hDevNames, 0), row.driver_back);
        EXPECT_EQ(name_at(r.dialog.hDevNames, 2), row.port_back);
        EXPECT_EQ(r.dialog.nCopies, 2) << "copies start from nCopies without a device mode";
        GlobalFree(r.dialog.hDevNames);
    }
}

}  // namespace
