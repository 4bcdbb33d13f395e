// Which names Windows takes for a device rather than a file.
#include <gtest/gtest.h>

#include "diag/disk_files.h"

// Each row pairs a path with whether IsReservedDeviceName must call it a device, and the note
// explains why. As the rows show, only the last component counts, and only its part before the
// first dot. Case and separator do not matter, so "C:\data/Con.tar.gz" is a device while
// "nul\report.txt" and "r.nul" are files.
TEST(DiskFiles, ReservedDeviceNames) {
    struct Row {
        const char *path;
        bool device;
        const char *note;
    } rows[] = {
        {"nul.txt", true, "a device name with an extension"},
        {"NUL", true, "no extension"},
        {"reports\\aux.lst", true, "in a folder"},
        {"C:\\data/Con.tar.gz", true, "either separator, any case, two extensions"},
        {"C:prn", true, "drive-relative"},
        {"com1.txt", true, "serial port"},
        {"LPT9", true, "last parallel port"},
        {"LPT1:", true, "with its colon"},
        {"aux .txt", true, "trailing spaces before the extension"},
        {"\\\\?\\C:\\reports\\nul.txt", false, "a \\\\?\\ path is taken literally"},
        {"com10.txt", false, "only COM1 to COM9"},
        {"com0", false, "no port 0"},
        {"console.txt", false, "begins like CON"},
        {"nul\\report.txt", false, "a folder so named is not the last part"},
        {"r.nul", false, "the extension does not count"},
        {"", false, "empty"},
        {"lpt", false, "no port number"},
    };
    // The path and its note go into the failure message, so a failing row names itself.
    for (const Row &row : rows)
        EXPECT_EQ(IsReservedDeviceName(row.path), row.device)
            << row.path << " (" << row.note << ")";
}
