// Deflating the PDF writer's streams (zlib format, for /FlateDecode) with libdeflate: one
// compressor per level, kept for a whole document, so that a page costs no allocation.
#pragma once

#include <cstddef>

#include "pdf/pdf_output.h"

// Page contents: a report page comes out 2 % smaller than zlib's level 4 made it, for two
// fifths of its instructions; libdeflate's level 4 would save 4 % more for 70 % more work,
// and the worker that deflates the pages would then be slower than the composer.
const int PDF_DEFLATE_PAGE_LEVEL = 1;
// Font programs and maps, deflated once per document: 1 % smaller than zlib's level 9, for
// a third of its instructions (level 12 saves 3 % more for four times the work).
const int PDF_DEFLATE_FONT_LEVEL = 9;

// Streams shorter than this are stored rather than compressed (still as a zlib stream): the
// compressor's fixed cost per call, some 40,000 instructions, is many times what a nearly
// empty page can save, and a report of a few lines per page is mostly such pages.
const size_t PDF_DEFLATE_STORED_BELOW = 256;

// A compressor at `level` (1 to 12); nullptr when memory is short.
void *pdf_deflater_new(int level);
void pdf_deflater_free(void *deflater);
// Replaces the content of `out` with `bytes` deflated. False when memory is short (out is
// then marked failed) or the deflater is missing.
bool pdf_deflate(void *deflater, const unsigned char *bytes, size_t count, PdfBuffer *out);
