// Deflating the PDF writer's finished pages: on a worker thread while the writer composes the
// next page, or at once in the writer's own thread. Either way the bytes are the same (one
// compressor, one level, each page deflated on its own), so a document does not depend on
// the thread count.
//
// One page at a time is in flight: the writer hands a page over, composes the next one, and
// waits for the first before it hands over the second. Memory is two page buffers and the
// deflated bytes of one page, whatever the length of the document.
#pragma once

#include "pdf/pdf_output.h"

struct PdfPacker;

// How many threads a document's pages use: 2 (the writer and a worker) on a machine with
// more than one processor, else 1; PELLMARK_PDF_THREADS=1 or 2 chooses.
int pdf_packer_threads();
// A packer that deflates with a worker thread when `threads` is 2, in the caller's thread
// when it is 1 or when no thread can be started. nullptr when memory is short.
PdfPacker *pdf_packer_new(int threads);
// Hands over the finished page in *content; *content becomes an empty buffer to compose the
// next page in. Waits first for a page still in flight.
void pdf_packer_submit(PdfPacker *packer, PdfBuffer *content);
// Waits for the page handed over last and returns its deflated bytes, valid until the next
// submit; nullptr when it could not be deflated (memory is short).
const PdfBuffer *pdf_packer_wait(PdfPacker *packer);
// Whether a worker thread deflates the pages.
bool pdf_packer_threaded(const PdfPacker *packer);
// The capacity of the packer's buffers, in bytes: flat once pages stop growing (tests).
size_t pdf_packer_capacity(PdfPacker *packer);
// Lets a page in flight finish, stops the worker and releases everything.
void pdf_packer_free(PdfPacker *packer);
