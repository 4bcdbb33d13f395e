// Drawing a printer document straight into PDF: see pdf_direct.h.
//
// Faces: every font the document draws with is embedded from its own face file when that
// face is TrueType. The context's font at StartDoc decides the path of the whole document:
// when it cannot be embedded the document goes to cairo. A font selected later whose face
// cannot be embedded (a CFF face, or a ninth face) draws with the nearest face that can: the
// fixed-pitch core face of the same weight, else the document's first face. Its cells,
// em and decorations stay those of the font asked for, so the layout does not move.
#include "gdi/pdf_direct.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "gdi/cp1252.h"
#include "gdi/direct_writer.h"
#include "gdi/doc_title.h"
#include "gdi/font_object.h"
#include "pdf/pdf_text.h"

static_assert(DIRECT_FACES >= 2 * PDF_TEXT_FONTS, "room for embedded and refused faces");

struct PdfDirect {
    PdfText doc;
    DirectWriter w;
};

namespace {

bool write_to_sink(void *context, const void *bytes, size_t count) {
    return sink_write((OutputSink *)context, bytes, count);
}

int doc_font(void *doc, const char *path, int index) {
    return pdf_text_font((PdfText *)doc, path, index);
}

void doc_run(void *doc, int font, const PdfRunStyle *style, double x, double y,
             const unsigned char *bytes, int count) {
    pdf_text_run((PdfText *)doc, font, style, x, y, bytes, count);
}

void doc_line(void *doc, double x0, double y0, double x1, double y1, double pen) {
    pdf_text_line((PdfText *)doc, x0, y0, x1, y1, pen);
}

const DirectOps pdf_ops = {doc_font, doc_run, doc_line};

bool broken(const DeviceContext *dc) {
    const PdfText &doc = dc->direct->doc;
    return doc.failed || (doc.out && doc.out->failed) || dc->sink.error;
}

// The spooler code of a failed document: a full disk shows through the sink's errno.
int failure_code(const DeviceContext *dc) { return sink_spooler_code(dc->sink.error); }

void release(DeviceContext *dc, bool finish, bool *finished) {
    if (finish)
        *finished = pdf_text_finish(&dc->direct->doc);
    else
        pdf_text_abandon(&dc->direct->doc);
    free(dc->direct);
    dc->direct = nullptr;
}

}  // namespace

bool pdf_direct_wanted(const DeviceContext *dc) {
    const char *engine = getenv("PELLMARK_PDF_ENGINE");
    return !dc->printer.cairo_engine && !(engine && strcasecmp(engine, "cairo") == 0);
}

bool pdf_direct_begin(DeviceContext *dc, const char *title) {
    FontObject *font = font_from(dc->font);
    if (!font || !font_realize(font, dc->page.dpi)) return false;
    PdfDirect *d = (PdfDirect *)calloc(1, sizeof(PdfDirect));
    if (!d) return false;
    d->w.doc = &d->doc;
    d->w.ops = &pdf_ops;
    // The header stays in the writer's buffer until the first page: giving up here leaves the
    // sink as it was.
    if (!pdf_text_begin(&d->doc, write_to_sink, &dc->sink, dc->page.dpi) ||
        direct_face(&d->w, font->path, font->face_index) != 0) {
        pdf_text_abandon(&d->doc);
        free(d);
        return false;
    }
    d->w.first_bold = font->bold_face;
    uint16_t units[256];
    int n = doc_title_utf16(title, units, 256);  // longer titles are cut
    pdf_text_info(&d->doc, units, n, "Pellmark");
    dc->direct = d;
    return true;
}

int pdf_direct_begin_page(DeviceContext *dc) {
    pdf_text_page(&dc->direct->doc, dc->page.width, dc->page.height);
    return broken(dc) ? failure_code(dc) : 0;
}

// The page goes out at once, so that a CUPS job or a command has it before the next page.
int pdf_direct_end_page(DeviceContext *dc) {
    PdfText *doc = &dc->direct->doc;
    if (pdf_text_end_page(doc) && pdf_output_flush(doc->out)) sink_flush(&dc->sink);
    return broken(dc) ? failure_code(dc) : 0;
}

int pdf_direct_end_doc(DeviceContext *dc) {
    // A document without pages (an empty report) is one blank page of the device's paper,
    // as on cairo: a page tree with no page is a file that readers refuse.
    PdfText *doc = &dc->direct->doc;
    if (doc->pages.count == 0 && !doc->page_open) {
        pdf_text_page(doc, dc->page.width, dc->page.height);
        pdf_text_end_page(doc);
    }
    bool finished = false;
    release(dc, true, &finished);
    bool ok = finished && !dc->sink.error;
    if (!ok) {
        int code = failure_code(dc);
        sink_discard(&dc->sink);
        return code;
    }
    return sink_commit(&dc->sink);
}

void pdf_direct_cancel(DeviceContext *dc) {
    dc->sink.error = dc->sink.error ? dc->sink.error : ECANCELED;
    release(dc, false, nullptr);
    sink_discard(&dc->sink);
}

// Placed as the direct PostScript writer places them (see direct_writer.h).
bool pdf_direct_text(DeviceContext *dc, int x, int y, const unsigned char *bytes, int count) {
    FontObject *font = font_from(dc->font);
    if (!font || !font_realize(font, dc->page.dpi)) return false;
    direct_text(&dc->direct->w, font, x + dc->page.offset_x, y + dc->page.offset_y, bytes, count);
    return !broken(dc);
}

bool pdf_direct_line(DeviceContext *dc, int x0, int y0, int x1, int y1) {
    direct_line(&dc->direct->w, dc->page.offset_x, dc->page.offset_y, x0, y0, x1, y1);
    return !broken(dc);
}
