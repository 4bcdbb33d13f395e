// Deflating the PDF writer's finished pages: on a worker thread while the writer composes the
// next pages, or at once in the writer's own thread. Either way the bytes are the same (one
// compressor, one level, each page deflated on its own), so a document does not depend on
// the thread count.
//
// The pages wait in a small ring, first in, first out. The worker is woken only when a few
// pages wait (or the writer waits for one), because a wake-up costs more than deflating a
// page. Memory is the ring's page buffers, whatever the length of the document.
#pragma once

#include "pdf/pdf_output.h"

struct PdfPacker;

// Pages the packer holds at most; the writer takes the oldest before it hands over another.
const int PDF_PACKER_PAGES = 8;

// How many threads a document's pages use: 2 (the writer and a worker) on a machine with
// more than one processor, else 1; PELLMARK_PDF_THREADS=1 or 2 chooses.
int pdf_packer_threads();
// A packer that deflates with a worker thread when `threads` is 2, in the caller's thread
// when it is 1 or when no thread can be started. nullptr when memory is short.
PdfPacker *pdf_packer_new(int threads);
// Hands over the finished page in *content; *content becomes an empty buffer to compose the
// next page in. The packer must hold fewer than PDF_PACKER_PAGES pages.
void pdf_packer_submit(PdfPacker *packer, PdfBuffer *content);
// Pages handed over and not yet taken.
int pdf_packer_held(const PdfPacker *packer);
// Whether the oldest page held is deflated already.
bool pdf_packer_oldest_ready(PdfPacker *packer);
// Waits for the oldest page held and returns its deflated bytes, valid until it is dropped;
// nullptr when it could not be deflated (memory is short).
const PdfBuffer *pdf_packer_oldest(PdfPacker *packer);
// Drops the oldest page: its buffers serve a later page.
void pdf_packer_drop_oldest(PdfPacker *packer);
// Whether a worker thread deflates the pages.
bool pdf_packer_threaded(const PdfPacker *packer);
// The capacity of the packer's buffers, in bytes: flat once pages stop growing (tests).
size_t pdf_packer_capacity(PdfPacker *packer);
// Lets the pages held be deflated, stops the worker and releases everything.
void pdf_packer_free(PdfPacker *packer);
