// The spooler result check: which results are failures, and the message the user sees.
#include <gtest/gtest.h>

#include <string>

#include "core/trace.h"
#include "diag/spool_check.h"
#include "support/test_support.h"

// Each row gives a call name, its result and the exact message expected, covering every listed
// code plus 0, INT_MIN and a name too long to fit.
TEST(SpoolCheck, MessageTextForEveryCode) {
    struct Row {
        const char *name;
        int result;
        const char *expected;
    } rows[] = {
        {"StartDoc", -1, "StartDoc returned -1 (Unknown general error)."},
        {"StartPage", 0, "StartPage returned 0 (Unknown general error)."},
        {"StartPage", -2, "StartPage returned -2 (Abort by application)."},
        {"EndPage", -3, "EndPage returned -3 (User Abort by Print Manager)."},
        {"EndDoc", -4, "EndDoc returned -4 (Out of disk)."},
        {"EndDoc", -5, "EndDoc returned -5 (Out of memory)."},
        {"EndDoc", -6, "EndDoc returned -6 (Unknown spooler error)."},
        {"EndPage", -2147483647 - 1, "EndPage returned -2147483648 (Unknown spooler error)."},
        {"AVeryLongPrintingCallName_ThatWouldNotFit", -3,
         "AVeryLongPrintingCal returned -3 (User Abort by Print Manager)."},
    };
    for (const Row &row : rows) {
        // The buffer has 8 extra bytes, all filled with '#', so any write past SPOOL_MESSAGE_SIZE
        // shows up as a changed marker.
        char text[SPOOL_MESSAGE_SIZE + 8];
        memset(text, '#', sizeof text);
        int length = FormatSpoolMessage(text, row.name, row.result);
        EXPECT_STREQ(text, row.expected) << row.name << " " << row.result;
        EXPECT_EQ(length, (int)strlen(row.expected));
        // Staying below SPOOL_MESSAGE_SIZE leaves room for the terminating NUL.
        EXPECT_LT(length, SPOOL_MESSAGE_SIZE);
        EXPECT_EQ(text[SPOOL_MESSAGE_SIZE], '#') << "nothing written past the buffer";
    }
}

// Only failures (0 or less) show a box, as an error box with the default title and OK.
TEST(SpoolCheck, FailuresShowOneErrorBoxEach) {
    std::string path = test_dir("spool_check") + "/trace.jsonl";
    // The trace path is set before the reset, and the reset is repeated before the variable is
    // cleared, so the trace read below holds these four calls.
    set_env("PELLMARK_TRACE", path.c_str());
    trace_reset_for_tests();
    // CheckSpoolResult returns true only for a failure, so 12 and 1 are successes while 0 and -3
    // are failures.
    EXPECT_FALSE(CheckSpoolResult("StartDoc", 12)) << "a positive job number";
    EXPECT_FALSE(CheckSpoolResult("EndPage", 1));
    EXPECT_TRUE(CheckSpoolResult("EndDoc", 0)) << "0 is how Wine's spooler fails";
    EXPECT_TRUE(CheckSpoolResult("EndPage", -3));
    trace_reset_for_tests();
    set_env("PELLMARK_TRACE", nullptr);
    std::vector<std::string> lines;
    for (const std::string &line : read_lines(path))
        if (line.find("\"fn\":\"MessageBoxA\"") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << "a box per failure only, got:\n" << read_file(path);
    EXPECT_NE(lines[0].find("\"text\":\"EndDoc returned 0 (Unknown general error).\""),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"text\":\"EndPage returned -3 (User Abort by Print Manager).\""),
              std::string::npos)
        << lines[1];
    for (const std::string &line : lines) {
        EXPECT_NE(line.find("\"caption\":null"), std::string::npos) << line;
        // 16 is MB_ICONERROR (0x10) combined with MB_OK (0).
        EXPECT_NE(line.find("\"type\":16"), std::string::npos) << "MB_OK|MB_ICONERROR: " << line;
    }
}
