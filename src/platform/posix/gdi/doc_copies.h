// Copies of a document on printers that have no copy count of their own (the pdf, ps and raw
// drivers, whether they write files or feed commands): the drawing of each page is logged
// while the page is drawn once, and the log is played again for the other copies, page by
// page (uncollated) or as whole documents in order at the end (collated). The log is a
// temporary file, so memory stays flat whatever the document's size.
#pragma once

#include "gdi/device_context.h"

// Starts the log of a document when the context's device mode asks for more than one copy
// on such a printer. 0, or SP_OUTOFDISK / SP_ERROR when the log cannot be made (no
// document then promises copies it cannot deliver).
int copies_begin(DeviceContext *dc);

// Log one drawing call of the open page; a failed log write fails the page at its end.
void copies_text(DeviceContext *dc, int x, int y, const unsigned char *bytes, int count);
void copies_line(DeviceContext *dc, int x0, int y0, int x1, int y1);
void copies_raw(DeviceContext *dc, const void *bytes, int count);

// After a page was ended: uncollated, the page is drawn again for every further copy; collated,
// its end is noted. 0 or a negative spooler code (SP_APPABORT when the abort procedure
// stopped the job while copies were drawn; the context may then be gone).
int copies_end_page(HDC hdc);

// Before the document is ended: collated, the whole document is drawn again for every
// further copy. Releases the log. 0 or a negative spooler code, as copies_end_page.
int copies_end_doc(HDC hdc);

// Releases the log of an abandoned document.
void copies_free(DeviceContext *dc);
