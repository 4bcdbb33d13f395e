// Page streams as zlib streams: short ones stored, longer ones compressed; either way a zlib
// reader gets the bytes back and the checksum holds.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <string>
#include <vector>

#include "pdf/pdf_deflate.h"

namespace {

// The sizes straddle PDF_DEFLATE_STORED_BELOW, so both the stored path and the compressed path
// run, along with the empty stream.
TEST(PdfDeflateTest, EveryStreamInflatesToItsBytes) {
    // size | note
    const struct {
        size_t size;
        const char *note;
    } cases[] = {
        {0, "an empty page"},
        {1, "one byte"},
        {PDF_DEFLATE_STORED_BELOW - 1, "the longest stored stream"},
        {PDF_DEFLATE_STORED_BELOW, "the shortest compressed stream"},
        {20000, "a full page"},
    };
    void *deflater = pdf_deflater_new(PDF_DEFLATE_PAGE_LEVEL);
    libdeflate_decompressor *inflater = libdeflate_alloc_decompressor();
    ASSERT_NE(deflater, nullptr);
    ASSERT_NE(inflater, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note);
        std::vector<unsigned char> bytes(c.size);
        unsigned state = 12345;  // text-like bytes, all 256 values among them
        // A fixed-seed linear congruential step that keeps bits above the low 16, so every run
        // sees the same bytes.
        for (auto &b : bytes) b = (unsigned char)((state = state * 1103515245 + 12345) >> 16);
        PdfBuffer packed = {};
        ASSERT_TRUE(pdf_deflate(deflater, bytes.data(), bytes.size(), &packed));
        if (c.size < PDF_DEFLATE_STORED_BELOW) {
            // For example, one stored byte packs to 12 bytes.
            EXPECT_EQ(packed.used, c.size + 11) << "stored: 2 + 5 + bytes + 4";
        }
        // One spare byte lets a stream that inflates to too many bytes still decode, so the count
        // check below fails instead of the decompressor.
        std::vector<unsigned char> back(c.size + 1);
        size_t got = 0;
        ASSERT_EQ(libdeflate_zlib_decompress(inflater, packed.bytes, packed.used, back.data(),
                                             back.size(), &got),
                  LIBDEFLATE_SUCCESS);
        ASSERT_EQ(got, c.size);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));
        // Each case frees its own output buffer, while the one deflater is reused across all
        // cases.
        pdf_buffer_free(&packed);
    }
    libdeflate_free_decompressor(inflater);
    pdf_deflater_free(deflater);
}

}  // namespace
