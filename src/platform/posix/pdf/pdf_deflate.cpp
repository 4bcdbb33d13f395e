// Deflating the PDF writer's streams: see pdf_deflate.h.
#include "pdf/pdf_deflate.h"

#include <libdeflate.h>

#include <cstring>

void *pdf_deflater_new(int level) { return libdeflate_alloc_compressor(level); }

void pdf_deflater_free(void *deflater) {
    if (deflater) libdeflate_free_compressor((libdeflate_compressor *)deflater);
}

namespace {

// A zlib stream of one stored block: header, block header, LEN and NLEN, the bytes, and the
// Adler-32 checksum. `count` is below 65536.
bool store(const unsigned char *bytes, size_t count, PdfBuffer *out) {
    if (!pdf_buffer_reserve(out, count + 11)) return false;
    unsigned char *p = out->bytes;
    unsigned a = 1, b = 0;
    for (size_t i = 0; i < count; i++) {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    const unsigned len = (unsigned)count, nlen = ~len & 0xFFFF;
    const unsigned char head[7] = {0x78,
                                   0x01,
                                   0x01,
                                   (unsigned char)len,
                                   (unsigned char)(len >> 8),
                                   (unsigned char)nlen,
                                   (unsigned char)(nlen >> 8)};
    memcpy(p, head, 7);
    if (count) memcpy(p + 7, bytes, count);
    const unsigned long sum = (unsigned long)b << 16 | a;
    for (int i = 0; i < 4; i++) p[7 + count + i] = (unsigned char)(sum >> (24 - 8 * i));
    out->used = count + 11;
    return true;
}

}  // namespace

bool pdf_deflate(void *deflater, const unsigned char *bytes, size_t count, PdfBuffer *out) {
    out->used = 0;
    if (!deflater) return false;
    if (count < PDF_DEFLATE_STORED_BELOW) return store(bytes, count, out);
    libdeflate_compressor *c = (libdeflate_compressor *)deflater;
    size_t bound = libdeflate_zlib_compress_bound(c, count);
    if (!pdf_buffer_reserve(out, bound)) return false;
    // The bound always suffices, so a zero result cannot mean "no room".
    out->used = libdeflate_zlib_compress(c, count ? bytes : (const unsigned char *)"", count,
                                         out->bytes, bound);
    return out->used > 0;
}
