// Which command-line arguments are options and which name report files.
#include <gtest/gtest.h>

#include "job/startup.h"

namespace {

// One argument, whether IsOptionArgument must call it an option, and why.
struct Row {
    const char *argument;
    bool option;
    const char *note;
};

// A dash always begins an option. Outside Windows, a slash begins one only when the part up to the
// first '=' or the end holds no dot, dash, slash or byte beyond ASCII. So "/form_id=A4 small" is
// an option, while "/raw.txt" and "/tmp/a=b/r.txt" are paths.
TEST(OptionArgument, SlashBeginsAnOptionOnlyBeforeAWordName) {
    const Row rows[] = {
        {"-copies=2", true, "a dash always begins an option"},
        {"-/home/ann/r.txt", true, "even before a path"},
        {"-", true, "a dash alone"},
        {"/copies=2", true, "a slash before a name and a value"},
        {"/raw", true, "a slash before a name"},
        {"/form_id=A4 small", true, "the value may hold anything"},
        {"/log=/tmp/x.log", true, "a path in the value"},
        {"/", true, "a slash alone (the log option, as with a dash)"},
        {"/=x", true, "an empty name"},
        {"r.txt", false, "a plain name"},
        {"./-r.txt", false, "a name beginning with a dash, written relative"},
        {"", false, "the empty argument"},
#if !defined(_WIN32)
        {"/home/ann/r.txt", false, "an absolute path"},
        {"/copies/r.txt", false, "a path whose first folder is an option name"},
        {"/raw.txt", false, "a dot is not part of a name"},
        {"/tmp/a=b/r.txt", false, "a slash before the first = makes a path"},
        {"/my-report", false, "a dash is not part of a name"},
        {"/r\xe9sum\xe9.txt", false, "bytes beyond ASCII are not part of a name"},
#else
        {"/home/ann/r.txt", true, "Windows keeps every slash argument an option"},
#endif
    };
    // Brackets around the argument make the empty one visible in a failure message.
    for (const Row &row : rows)
        EXPECT_EQ(IsOptionArgument(row.argument), row.option)
            << row.note << ": [" << row.argument << "]";
}

}  // namespace
