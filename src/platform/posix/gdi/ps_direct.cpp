// Drawing a printer document straight into PostScript: see ps_direct.h.
//
// Faces: a PostScript page streams out as soon as it ends, so the faces must be in the
// document's setup, before the first page. The faces of the fonts that exist when the
// document starts are embedded there (the composer makes its four fonts before it starts the
// document). A font whose face is not among them, or cannot be embedded, draws with the
// nearest face that is, as on the direct PDF writer: the fixed-pitch core face of its weight,
// else the document's first face, in its own cells.
#include "gdi/ps_direct.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/handles.h"
#include "gdi/direct_writer.h"
#include "gdi/doc_title.h"
#include "gdi/font_object.h"
#include "ps/ps_text.h"

static_assert(DIRECT_FACES >= 2 * PS_TEXT_FONTS, "room for embedded and refused faces");

struct PsDirect {
    PsText doc;
    DirectWriter w;
};

namespace {

bool write_to_sink(void *context, const void *bytes, size_t count) {
    return sink_write((OutputSink *)context, bytes, count);
}

// A face registered after the setup is refused by the writer: -1.
int doc_font(void *doc, const char *path, int index) {
    return ps_text_font((PsText *)doc, path, index);
}

void doc_run(void *doc, int font, const PdfRunStyle *style, double x, double y,
             const unsigned char *bytes, int count) {
    ps_text_run((PsText *)doc, font, style, x, y, bytes, count);
}

void doc_line(void *doc, double x0, double y0, double x1, double y1, double pen) {
    ps_text_line((PsText *)doc, x0, y0, x1, y1, pen);
}

const DirectOps ps_ops = {doc_font, doc_run, doc_line};

// Registers the faces of every font that exists now, while the setup is still open.
void register_live_faces(PsDirect *d, int dpi) {
    for (int h = 1; h < HANDLE_TABLE_SIZE; h++) {
        FontObject *font = font_from(h);
        if (font && font_realize(font, dpi)) direct_face(&d->w, font->path, font->face_index);
    }
}

bool broken(const DeviceContext *dc) {
    const PsText &doc = dc->ps_direct->doc;
    return doc.failed || (doc.out && doc.out->failed) || dc->sink.error;
}

int failure_code(const DeviceContext *dc) { return sink_spooler_code(dc->sink.error); }

void release(DeviceContext *dc, bool finish, bool *finished) {
    if (finish)
        *finished = ps_text_finish(&dc->ps_direct->doc);
    else
        ps_text_abandon(&dc->ps_direct->doc);
    free(dc->ps_direct);
    dc->ps_direct = nullptr;
}

}  // namespace

bool ps_direct_begin(DeviceContext *dc, const char *title) {
    FontObject *font = font_from(dc->font);
    if (!font || !font_realize(font, dc->page.dpi)) return false;
    PsDirect *d = (PsDirect *)calloc(1, sizeof(PsDirect));
    if (!d) return false;
    d->w.doc = &d->doc;
    d->w.ops = &ps_ops;
    char text[256];
    doc_title_utf8(title && *title ? title : "Pellmark document", text, sizeof text);
    const PageSetup &p = dc->page;
    const double box[4] = {(double)p.offset_x, (double)p.offset_y,
                           (double)(p.offset_x + p.horz_res), (double)(p.offset_y + p.vert_res)};
    if (!ps_text_begin(&d->doc, write_to_sink, &dc->sink, p.dpi, text, box) ||
        direct_face(&d->w, font->path, font->face_index) != 0) {
        ps_text_abandon(&d->doc);
        free(d);
        return false;
    }
    d->w.first_bold = font->bold_face;
    register_live_faces(d, p.dpi);
    dc->ps_direct = d;
    return true;
}

int ps_direct_begin_page(DeviceContext *dc) {
    ps_text_page(&dc->ps_direct->doc, dc->page.width, dc->page.height);
    return broken(dc) ? failure_code(dc) : 0;
}

// The page goes out at once, so that a CUPS job or a command has it before the next page.
int ps_direct_end_page(DeviceContext *dc) {
    PsText *doc = &dc->ps_direct->doc;
    if (ps_text_end_page(doc) && pdf_output_flush(doc->out)) sink_flush(&dc->sink);
    return broken(dc) ? failure_code(dc) : 0;
}

int ps_direct_end_doc(DeviceContext *dc) {
    // A document without pages (an empty report) is one blank page of the device's paper.
    PsText *doc = &dc->ps_direct->doc;
    if (doc->pages == 0 && !doc->page_open) {
        ps_text_page(doc, dc->page.width, dc->page.height);
        ps_text_end_page(doc);
    }
    bool finished = false;
    release(dc, true, &finished);
    if (!finished || dc->sink.error) {
        int code = failure_code(dc);
        sink_discard(&dc->sink);
        return code;
    }
    return sink_commit(&dc->sink);
}

void ps_direct_cancel(DeviceContext *dc) {
    dc->sink.error = dc->sink.error ? dc->sink.error : ECANCELED;
    release(dc, false, nullptr);
    sink_discard(&dc->sink);
}

// Placed as the direct PDF writer places them (see direct_writer.h).
bool ps_direct_text(DeviceContext *dc, int x, int y, const unsigned char *bytes, int count) {
    FontObject *font = font_from(dc->font);
    if (!font || !font_realize(font, dc->page.dpi)) return false;
    direct_text(&dc->ps_direct->w, font, x + dc->page.offset_x, y + dc->page.offset_y, bytes,
                count);
    return !broken(dc);
}

bool ps_direct_line(DeviceContext *dc, int x0, int y0, int x1, int y1) {
    direct_line(&dc->ps_direct->w, dc->page.offset_x, dc->page.offset_y, x0, y0, x1, y1);
    return !broken(dc);
}
