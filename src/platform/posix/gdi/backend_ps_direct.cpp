// The ps backend and CUPS queues that take PostScript, on the direct PostScript text writer:
// the same destinations as their cairo tables, with each document written directly unless
// its first face needs cairo, in which case that document is drawn by cairo from start to end.
#include "gdi/cairo_device.h"
#include "gdi/document_sink.h"
#include "gdi/ps_direct.h"

namespace {

int begin_drawing(DeviceContext *dc, const char *title) {
    if (ps_direct_begin(dc, title)) return 0;
    return cairo_device_begin(dc, CAIRO_DEVICE_PS, title);
}

int begin_file_doc(DeviceContext *dc, const char *doc_name, const char *output) {
    int r = document_sink_open(dc, doc_name, output, ".ps");
    return r < 0 ? r : begin_drawing(dc, doc_name ? doc_name : "");
}

int begin_cups_doc(DeviceContext *dc, const char *doc_name, const char *) {
    const char *title = doc_name && *doc_name ? doc_name : "Pellmark document";
    int r = document_sink_open_cups(dc, title, CUPS_DOC_POSTSCRIPT);
    return r < 0 ? r : begin_drawing(dc, title);
}

int begin_page(DeviceContext *dc) { return dc->ps_direct ? ps_direct_begin_page(dc) : 0; }

int end_page(DeviceContext *dc) {
    return dc->ps_direct ? ps_direct_end_page(dc) : cairo_device_end_page(dc);
}

int end_doc(DeviceContext *dc) {
    return dc->ps_direct ? ps_direct_end_doc(dc) : cairo_device_end_doc(dc);
}

void cancel_doc(DeviceContext *dc) {
    if (dc->ps_direct)
        ps_direct_cancel(dc);
    else
        cairo_device_cancel(dc);
}

bool text(DeviceContext *dc, int x, int y, const unsigned char *bytes, int count) {
    return dc->ps_direct ? ps_direct_text(dc, x, y, bytes, count)
                         : cairo_device_text(dc, x, y, bytes, count);
}

bool line(DeviceContext *dc, int x0, int y0, int x1, int y1) {
    return dc->ps_direct ? ps_direct_line(dc, x0, y0, x1, y1)
                         : cairo_device_line(dc, x0, y0, x1, y1);
}

}  // namespace

const DeviceOps ps_direct_device_ops = {
    "ps",    false,      begin_file_doc, begin_page, end_page,
    end_doc, cancel_doc, text,           line,       device_no_raw_bytes,
};

const DeviceOps cups_ps_direct_device_ops = {
    "cups-ps", false,      begin_cups_doc, begin_page, end_page,
    end_doc,   cancel_doc, text,           line,       device_no_raw_bytes,
};
