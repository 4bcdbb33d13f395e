// The old-style file calls and the last error, as Win32 defines them: what _lopen, _lread
// and _lclose return for given files, and which error GetLastError reports after a failure.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows_services.h"
#include "support/test_support.h"

namespace {

// Reads the whole file one byte per call, the way the report line reader does.
std::string read_bytewise(HFILE file) {
    // Grows one byte per call until _lread returns anything but 1, so both end of file (0) and
    // HFILE_ERROR stop the loop; a caller sees a failure only as a result shorter than the file.
    std::string got;
    char byte;
    while (_lread(file, &byte, 1) == 1) got.push_back(byte);
    return got;
}

}  // namespace

TEST(Win32Files, OpenFailuresGiveHfileErrorAndTheWindowsCode) {
    std::string dir = test_dir("win32_files_open");
    write_file(dir + "/plain.txt", "x");
    struct Row {
        std::string path;
        DWORD error;
        const char *note;
    } rows[] = {
        {dir + "/missing.txt", ERROR_FILE_NOT_FOUND, "missing file"},
        {dir + "/no-such-folder/r.txt", ERROR_PATH_NOT_FOUND, "missing folder"},
        {dir, ERROR_ACCESS_DENIED, "a directory is not a file"},
    };
    for (const Row &row : rows) {
        // Cleared before each open so the GetLastError check sees the code this _lopen set, not
        // one left by an earlier row or test.
        SetLastError(0);
        HFILE file = _lopen(row.path.c_str(), OF_READ);
        EXPECT_EQ(file, HFILE_ERROR) << row.note;
        EXPECT_EQ(GetLastError(), row.error) << row.note << ": expected error " << row.error;
    }
}

TEST(Win32Files, OneByteReadsDeliverEveryByteThenZero) {
    std::string dir = test_dir("win32_files_read");
    struct Row {
        std::string bytes;
        const char *note;
    } rows[] = {
        {"", "empty file"},
        {"abc\r\ndef\f\x08_\x00\xff", "control bytes, NUL and 0xFF come back unchanged"},
        {std::string(200000, 'q') + "end", "longer than any internal buffer"},
    };
    for (const Row &row : rows) {
        std::string path = dir + "/r.txt";
        write_file(path, row.bytes);
        HFILE file = _lopen(path.c_str(), OF_READ);
        ASSERT_NE(file, HFILE_ERROR) << row.note;
        std::string got = read_bytewise(file);
        EXPECT_EQ(got.size(), row.bytes.size()) << row.note;
        // Compared with == inside EXPECT_TRUE so a mismatch reports only the note, instead of
        // printing both strings, which run to 200003 bytes in the third row.
        EXPECT_TRUE(got == row.bytes) << row.note << ": bytes differ";
        char byte;
        // A read after the loop has already met the end must keep returning 0, not an error, so
        // repeated reads at the end stay harmless.
        EXPECT_EQ(_lread(file, &byte, 1), 0u) << row.note << ": after the end";
        EXPECT_EQ(_lclose(file), 0) << row.note;
    }
}

TEST(Win32Files, LargeReadsMixWithSmallOnes) {
    std::string dir = test_dir("win32_files_mixed");
    std::string bytes;
    // 7 shares no factor with 256, so (char)(i * 7) runs through all 256 byte values before
    // repeating; a dropped or repeated byte shifts the pattern and shows in the compare.
    for (int i = 0; i < 100000; i++) bytes.push_back((char)(i * 7));
    write_file(dir + "/r.bin", bytes);
    HFILE file = _lopen((dir + "/r.bin").c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    std::string got(bytes.size() + 10, '\0');
    UINT first = _lread(file, &got[0], 1);
    UINT second = _lread(file, &got[1], 70000);
    // Asks for 40000 bytes at offset 70001, but only 100000 - 70001 = 29999 remain, which is the
    // count the check on rest expects.
    UINT rest = _lread(file, &got[70001], 40000);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 70000u);
    EXPECT_EQ(rest, bytes.size() - 70001) << "a read is cut only at the end of the file";
    EXPECT_TRUE(got.compare(0, bytes.size(), bytes) == 0) << "bytes differ";
    EXPECT_EQ(_lclose(file), 0);
}

// Two files read in turn, one byte at a time and in blocks, each across its buffer's end: every
// read continues where that file's last read stopped.
TEST(Win32Files, TwoFilesReadInTurnKeepTheirPlaces) {
    std::string dir = test_dir("win32_files_turns");
    std::string a, b;
    // b repeats every 251 bytes, a period that divides neither the 1000-byte block nor any power
    // of two, so a read from a wrong offset changes the bytes seen.
    for (int i = 0; i < 150000; i++)
        a.push_back((char)('a' + i % 26)), b.push_back((char)(i % 251));
    write_file(dir + "/a.txt", a);
    write_file(dir + "/b.bin", b);
    HFILE fa = _lopen((dir + "/a.txt").c_str(), OF_READ);
    HFILE fb = _lopen((dir + "/b.bin").c_str(), OF_READ);
    ASSERT_NE(fa, HFILE_ERROR);
    ASSERT_NE(fb, HFILE_ERROR);
    std::string got_a, got_b;
    char block[1000];
    // b gains 1000 bytes every seventh turn and 1 on the others, so it ends after roughly a
    // thousand turns; from then on its reads return 0 and add nothing, while a needs 150000 turns,
    // well under the 400000 guard.
    for (int turn = 0; got_a.size() < a.size() || got_b.size() < b.size(); turn++) {
        char byte;
        if (_lread(fa, &byte, 1) == 1) got_a.push_back(byte);
        if (turn % 7 == 0) {
            UINT n = _lread(fb, block, sizeof block);
            // A failed block read would give HFILE_ERROR as a UINT count; the test stops here so
            // that count is never appended.
            ASSERT_NE(n, (UINT)HFILE_ERROR);
            got_b.append(block, n);
        } else if (_lread(fb, &byte, 1) == 1) {
            got_b.push_back(byte);
        }
        ASSERT_LT(turn, 400000) << "the reads do not reach the ends";
    }
    EXPECT_TRUE(got_a == a) << "first file: " << got_a.size() << " bytes, differ from the file";
    EXPECT_TRUE(got_b == b) << "second file: " << got_b.size() << " bytes, differ from the file";
    EXPECT_EQ(_lclose(fa), 0);
    EXPECT_EQ(_lclose(fb), 0);
}

TEST(Win32Files, ClosedHandleFails) {
    std::string dir = test_dir("win32_files_close");
    write_file(dir + "/r.txt", "abc");
    write_file(dir + "/s.txt", "xyz");
    HFILE file = _lopen((dir + "/r.txt").c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    char byte;
    EXPECT_EQ(_lread(file, &byte, 1), 1u) << "bytes still buffered when the file closes";
    EXPECT_EQ(_lclose(file), 0);
    SetLastError(0);
    EXPECT_EQ(_lread(file, &byte, 1), (UINT)HFILE_ERROR) << "read after close";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(_lclose(file), HFILE_ERROR) << "second close";
    // A file opened later under the same handle number reads its own bytes.
    HFILE other = _lopen((dir + "/s.txt").c_str(), OF_READ);
    ASSERT_NE(other, HFILE_ERROR);
    // Had r.txt's buffered state survived the close, this first read would give 'b', the next byte
    // of r.txt, instead of 'x'.
    EXPECT_EQ(_lread(other, &byte, 1), 1u);
    EXPECT_EQ(byte, 'x') << "handle " << other << " after closing handle " << file;
    _lclose(other);
}

// The codes include 0 and a value with the top bit set, so a store that narrowed or sign-extended
// the DWORD would break the round trip.
TEST(Win32LastError, SetThenGetRoundTrips) {
    for (DWORD code : {0ul, 2ul, 1801ul, 0xdeadbeeful}) {
        SetLastError(code);
        EXPECT_EQ(GetLastError(), code);
    }
}
