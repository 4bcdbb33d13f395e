// Deflating the PDF writer's streams: see pdf_deflate.h.
#include "pdf/pdf_deflate.h"

#include <libdeflate.h>

void *pdf_deflater_new(int level) { return libdeflate_alloc_compressor(level); }

void pdf_deflater_free(void *deflater) {
    if (deflater) libdeflate_free_compressor((libdeflate_compressor *)deflater);
}

bool pdf_deflate(void *deflater, const unsigned char *bytes, size_t count, PdfBuffer *out) {
    out->used = 0;
    if (!deflater) return false;
    libdeflate_compressor *c = (libdeflate_compressor *)deflater;
    size_t bound = libdeflate_zlib_compress_bound(c, count);
    if (!pdf_buffer_reserve(out, bound)) return false;
    // The bound always suffices, so a zero result cannot mean "no room".
    out->used = libdeflate_zlib_compress(c, count ? bytes : (const unsigned char *)"", count,
                                         out->bytes, bound);
    return out->used > 0;
}
