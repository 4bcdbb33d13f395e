// The layer's own escape that tells where the last completed document went: a file's
// absolute path, a command printer's name, nothing before a document or after a cancelled
// one, and a place cut to the buffer the caller gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "contract/printing_env.h"

namespace {

// The escape's answer: its result and the text.
struct Place {
    int result;
    std::string text;
};

Place place_of(HDC dc, int size = 4096) {
    std::string buffer(size > 0 ? size : 1, '?');
    int32_t room = size;
    int result = Escape(dc, PELLMARK_DOCUMENT_PLACE, sizeof room, (LPCSTR)&room, buffer.data());
    return {result, result > 0 ? std::string(buffer.c_str()) : std::string()};
}

// One document of one page; `cancel` gives it up with AbortDoc instead of ending it.
void print_document(HDC dc, const std::string &name, bool cancel = false) {
    DOCINFOA di = {};
    di.cbSize = sizeof di;
    di.lpszDocName = name.c_str();
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    TextOutA(dc, 0, 0, "x", 1);
    ASSERT_GT(EndPage(dc), 0);
    if (cancel)
        EXPECT_GT(AbortDoc(dc), 0);
    else
        EXPECT_GT(EndDoc(dc), 0);
}

}  // namespace

TEST(DocumentPlace, TellsWhereTheLastDocumentWent) {
    std::string dir = printing_env("document_place", "Pipe=pdf,|cat >/dev/null\n");
    std::string report = dir + "/r.txt";
    write_file(report, "x\n");
    std::string absolute = std::filesystem::canonical(dir).string();

    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    int escape = PELLMARK_DOCUMENT_PLACE;
    EXPECT_NE(Escape(dc, QUERYESCSUPPORT, sizeof escape, (LPCSTR)&escape, nullptr), 0)
        << "the layer's printers know the escape";
    EXPECT_EQ(place_of(dc).result, 0) << "no document yet";
    print_document(dc, report);
    Place first = place_of(dc);
    EXPECT_EQ(first.text, absolute + "/r.pdf") << "the file beside the report, absolute";
    EXPECT_EQ(first.result, (int)first.text.size());
    print_document(dc, report);
    EXPECT_EQ(place_of(dc).text, absolute + "/r-2.pdf") << "the numbered name it took";
    Place cut = place_of(dc, 6);
    EXPECT_EQ(cut.result, 5) << "cut to the buffer, with its terminator";
    EXPECT_EQ(cut.text, absolute.substr(0, 5));
    print_document(dc, report, true);
    EXPECT_EQ(place_of(dc).result, 0) << "a cancelled document went nowhere";
    DeleteDC(dc);

    dc = CreateDCA("WINSPOOL", "Pipe", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    print_document(dc, report);
    EXPECT_EQ(place_of(dc).text, "Pipe") << "a command printer is named";
    DeleteDC(dc);
}
