// Object bookkeeping shared by the parts of the PDF text writer.
#pragma once

#include "pdf/pdf_text.h"

// A new object number.
int pdf_new_object(PdfText *doc);
// Starts object `number` at the current offset ("n 0 obj").
void pdf_begin_object(PdfText *doc, int number);
// Writes the three objects of font `slot` (dictionary, descriptor, subset program).
void pdf_write_font(PdfText *doc, int slot);
// Writes the objects of the pages that wait for their deflated content: all of them, or
// (`all` false) those whose content is deflated already.
void pdf_write_pending_pages(PdfText *doc, bool all);
