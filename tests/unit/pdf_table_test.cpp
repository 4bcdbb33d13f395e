// The PDF writer's spilled tables: items past the window go to an unnamed temporary file and
// come back in order, replaced ones included; a table that cannot spill says so.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/pdf_table.h"
#include "support/test_support.h"

namespace {

// Names in a folder other than "." and "..".
int entries(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent *e = readdir(d))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    return n;
}

class PdfTableTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir = test_dir("pdf_table");
        const char *old = getenv("TMPDIR");
        saved = old ? old : "";
        had = old != nullptr;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        if (had)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::string dir, saved;
    bool had = false;
};

TEST_F(PdfTableTest, ItemsComeBackInOrderAcrossTheWindow) {
    // count | note
    const struct {
        size_t count;
        bool spills;
        const char *note;
    } cases[] = {
        {1, false, "one item"},
        {PDF_TABLE_WINDOW, false, "a full window stays in memory"},
        {PDF_TABLE_WINDOW + 1, true, "one past the window spills"},
        {2 * PDF_TABLE_WINDOW + PDF_TABLE_WINDOW / 2, true, "two and a half windows"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note);
        PdfTable t;
        pdf_table_start(&t, sizeof(uint64_t));
        for (size_t i = 0; i < c.count; i++) {
            uint64_t v = i * 7 + 1;
            ASSERT_TRUE(pdf_table_append(&t, &v)) << "item " << i;
        }
        EXPECT_EQ(t.fd >= 0, c.spills);
        // Items set after they were written: the first (in the file when the table
        // spilled, as the writer's catalog is) and the last (in the window).
        uint64_t first = 99, last = 42;
        ASSERT_TRUE(pdf_table_set(&t, 0, &first));
        ASSERT_TRUE(pdf_table_set(&t, c.count - 1, &last));
        std::vector<uint64_t> all(c.count);
        // Read in pieces that straddle the window's edge.
        for (size_t at = 0; at < c.count; at += 1000) {
            size_t n = c.count - at < 1000 ? c.count - at : 1000;
            ASSERT_TRUE(pdf_table_read(&t, at, all.data() + at, n)) << "from " << at;
        }
        for (size_t i = 0; i < c.count; i++) {
            uint64_t expected = i == c.count - 1 ? 42 : i == 0 ? 99 : i * 7 + 1;
            ASSERT_EQ(all[i], expected) << "item " << i;
        }
        EXPECT_FALSE(pdf_table_read(&t, c.count, all.data(), 1)) << "past the end";
        EXPECT_EQ(entries(dir), 0) << "the temporary file has no name in TMPDIR";
        pdf_table_free(&t);
    }
}

TEST_F(PdfTableTest, TableThatCannotSpillFails) {
    setenv("TMPDIR", (dir + "/missing").c_str(), 1);
    PdfTable t;
    pdf_table_start(&t, sizeof(int));
    bool ok = true;
    for (size_t i = 0; i <= PDF_TABLE_WINDOW && ok; i++) {
        int v = (int)i;
        ok = pdf_table_append(&t, &v);
    }
    EXPECT_FALSE(ok) << "the item past the window has nowhere to go";
    EXPECT_TRUE(t.failed);
    int v = 0;
    EXPECT_FALSE(pdf_table_append(&t, &v)) << "a failed table stays failed";
    pdf_table_free(&t);
}

}  // namespace
