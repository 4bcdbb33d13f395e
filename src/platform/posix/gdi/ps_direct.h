// Drawing a printer document straight into PostScript with the PostScript text writer, for
// the ps backend and CUPS queues that take PostScript: the same runs, bars and lines as the
// direct PDF writer (pdf_direct.h), so a page looks the same on either.
#pragma once

#include "gdi/device_context.h"

// Starts a direct document into dc->sink (already open). The faces of the context's font
// and of every other font that exists at this point (the report's bold and underlined
// fonts) are embedded in the document's setup. False, with nothing written and the sink
// untouched, when the context's font cannot be embedded directly (not TrueType, say) or
// memory is short: the caller then draws the document with cairo.
bool ps_direct_begin(DeviceContext *dc, const char *title);
// The document operations of a direct document, with the cairo device's contracts.
int ps_direct_begin_page(DeviceContext *dc);
int ps_direct_end_page(DeviceContext *dc);
int ps_direct_end_doc(DeviceContext *dc);
void ps_direct_cancel(DeviceContext *dc);
bool ps_direct_text(DeviceContext *dc, int x, int y, const unsigned char *bytes, int count);
bool ps_direct_line(DeviceContext *dc, int x0, int y0, int x1, int y1);
