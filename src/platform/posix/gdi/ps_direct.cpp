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
#include "gdi/doc_title.h"
#include "gdi/font_object.h"
#include "ps/ps_text.h"

namespace {

// A face file the document tried: its writer font, or -1 when it could not be embedded.
struct DirectFace {
    char path[4096];
    int index;
    int font;
};

const int DIRECT_FACES = 2 * PS_TEXT_FONTS;  // embedded ones and refused ones

}  // namespace

struct PsDirect {
    PsText doc;
    DirectFace faces[DIRECT_FACES];
    int face_count;
    bool first_bold;  // the first face is itself bold
};

namespace {

bool write_to_sink(void *context, const void *bytes, size_t count) {
    return sink_write((OutputSink *)context, bytes, count);
}

// The writer font of a face file, registering it on first use; -1 when it cannot be
// embedded (or comes after the setup).
int face_font(PsDirect *d, const char *path, int index) {
    for (int i = 0; i < d->face_count; i++) {
        const DirectFace &f = d->faces[i];
        if (f.index == index && strcmp(f.path, path) == 0) return f.font;
    }
    int font = ps_text_font(&d->doc, path, index);
    if (d->face_count == DIRECT_FACES) return font;
    DirectFace &f = d->faces[d->face_count++];
    snprintf(f.path, sizeof f.path, "%s", path);
    f.index = index;
    f.font = font;
    return font;
}

// The writer font for a realised font and whether its strokes must be thickened.
int font_for(PsDirect *d, const FontObject *font, bool *embolden) {
    *embolden = font->synthetic_bold;
    int own = face_font(d, font->path, font->face_index);
    if (own >= 0) return own;
    bool bold = font->lf.lfWeight >= 600;
    LOGFONTA lf = font->lf;
    snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Courier New");
    FontMatch *m = (FontMatch *)malloc(sizeof(FontMatch));
    int near = m && font_match(&lf, m) ? face_font(d, m->path, m->index) : -1;
    *embolden = bold && !(near >= 0 ? m->bold_face : d->first_bold);
    free(m);
    return near >= 0 ? near : 0;
}

// Registers the faces of every font that exists now, while the setup is still open.
void register_live_faces(PsDirect *d, int dpi) {
    for (int h = 1; h < HANDLE_TABLE_SIZE; h++) {
        FontObject *font = font_from(h);
        if (font && font_realize(font, dpi)) face_font(d, font->path, font->face_index);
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
    char text[256];
    doc_title_utf8(title && *title ? title : "Pellmark document", text, sizeof text);
    const PageSetup &p = dc->page;
    const double box[4] = {(double)p.offset_x, (double)p.offset_y,
                           (double)(p.offset_x + p.horz_res), (double)(p.offset_y + p.vert_res)};
    if (!ps_text_begin(&d->doc, write_to_sink, &dc->sink, p.dpi, text, box) ||
        face_font(d, font->path, font->face_index) != 0) {
        ps_text_abandon(&d->doc);
        free(d);
        return false;
    }
    d->first_bold = font->bold_face;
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

// As the direct PDF writer places them: each byte's glyph where the ones before it advanced
// the pen; bytes without a glyph only advance it; a proportional face glyph by glyph.
bool ps_direct_text(DeviceContext *dc, int x, int y, const unsigned char *bytes, int count) {
    FontObject *font = font_from(dc->font);
    if (!font || !font_realize(font, dc->page.dpi)) return false;
    PsDirect *d = dc->ps_direct;
    PdfRunStyle style = {font->em, (double)font->tm.tmAveCharWidth, false, font->xscale, false};
    int face = font_for(d, font, &style.embolden);
    const double left = x + dc->page.offset_x, top = y + dc->page.offset_y;
    const double baseline = top + font->tm.tmAscent;
    int pen = 0;
    for (int i = 0; i < count;) {
        if (!font->glyph[bytes[i]]) {
            pen += font->advance[bytes[i++]];
            continue;
        }
        int j = i + 1;
        if (font->monospace)
            while (j < count && font->glyph[bytes[j]]) j++;
        else
            style.cell = font->advance[bytes[i]];
        ps_text_run(&d->doc, face, &style, left + pen, baseline, bytes + i, j - i);
        pen += font->monospace ? (j - i) * font->tm.tmAveCharWidth : font->advance[bytes[i]];
        i = j;
    }
    if (font->lf.lfUnderline) {
        double middle = top + font->underline_top + font->underline_size / 2.0;
        ps_text_line(&d->doc, left, middle, left + pen, middle, font->underline_size);
    }
    if (font->lf.lfStrikeOut) {
        double middle = top + font->strike_top + font->strike_size / 2.0;
        ps_text_line(&d->doc, left, middle, left + pen, middle, font->strike_size);
    }
    return !broken(dc);
}

// A one-unit pen covers the device units from the start up to, not including, the end.
bool ps_direct_line(DeviceContext *dc, int x0, int y0, int x1, int y1) {
    PsText *doc = &dc->ps_direct->doc;
    const double ox = dc->page.offset_x, oy = dc->page.offset_y;
    if (x0 == x1 || y0 == y1) {
        bool vertical = x0 == x1 && y0 != y1;
        int from = vertical ? y0 : x0, to = vertical ? y1 : x1;
        double a = from < to ? from : to + 1, b = from < to ? to : from + 1;
        if (vertical)
            ps_text_line(doc, ox + x0 + 0.5, oy + a, ox + x0 + 0.5, oy + b, 1);
        else if (x0 != x1)
            ps_text_line(doc, ox + a, oy + y0 + 0.5, ox + b, oy + y0 + 0.5, 1);
    } else {
        ps_text_line(doc, ox + x0 + 0.5, oy + y0 + 0.5, ox + x1 + 0.5, oy + y1 + 0.5, 1);
    }
    return !broken(dc);
}
