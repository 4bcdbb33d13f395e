// The cups backends on cairo: the document streams to a CUPS queue while its pages are drawn,
// so the first page is spooled before the report has been read to its end. PDF for a queue
// that takes PDF (when cairo is asked for), PostScript for one that takes only PostScript.
// A queue that takes none of the formats the device contexts can write refuses the document
// at StartDoc, before any page. Copies, collation, paper and paper source travel with the job.
#include <cstdio>

#include "gdi/cairo_device.h"
#include "gdi/document_sink.h"
#include "kernel/errors.h"

namespace {

const char *title_of(const char *doc_name) {
    return doc_name && *doc_name ? doc_name : "Pellmark document";
}

int begin_pdf_doc(DeviceContext *dc, const char *doc_name, const char *) {
    int r = document_sink_open_cups(dc, title_of(doc_name), CUPS_DOC_PDF);
    return r < 0 ? r : cairo_device_begin(dc, CAIRO_DEVICE_PDF, title_of(doc_name));
}

int begin_ps_doc(DeviceContext *dc, const char *doc_name, const char *) {
    int r = document_sink_open_cups(dc, title_of(doc_name), CUPS_DOC_POSTSCRIPT);
    return r < 0 ? r : cairo_device_begin(dc, CAIRO_DEVICE_PS, title_of(doc_name));
}

// Nothing is sent: the last error says which formats the queue takes instead.
int refuse_doc(DeviceContext *dc, const char *, const char *) {
    char reason[512];
    snprintf(reason, sizeof reason,
             "queue %.127s takes none of application/pdf, application/postscript, text/plain "
             "(it takes: %.255s)",
             dc->printer.port,
             dc->printer.cups_formats_text[0] ? dc->printer.cups_formats_text : "nothing it names");
    set_last_error_reason(ERROR_NOT_SUPPORTED, reason);
    return SP_ERROR;
}

int no_page(DeviceContext *) { return SP_ERROR; }
void no_cancel(DeviceContext *) {}
bool no_text(DeviceContext *, int, int, const unsigned char *, int) { return false; }
bool no_line(DeviceContext *, int, int, int, int) { return false; }

}  // namespace

const DeviceOps cups_device_ops = {
    "cups",
    false,
    begin_pdf_doc,
    cairo_device_begin_page,
    cairo_device_end_page,
    cairo_device_end_doc,
    cairo_device_cancel,
    cairo_device_text,
    cairo_device_line,
    device_no_raw_bytes,
};

const DeviceOps cups_ps_device_ops = {
    "cups-ps",
    false,
    begin_ps_doc,
    cairo_device_begin_page,
    cairo_device_end_page,
    cairo_device_end_doc,
    cairo_device_cancel,
    cairo_device_text,
    cairo_device_line,
    device_no_raw_bytes,
};

const DeviceOps cups_refused_device_ops = {
    "cups-refused", false,     refuse_doc, no_page, no_page,
    no_page,        no_cancel, no_text,    no_line, device_no_raw_bytes,
};
