// Drawing on a cairo surface in device units: see cairo_device.h.
#include "gdi/cairo_device.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>

#include <cerrno>
#include <cstring>

#include "gdi/doc_title.h"
#include "gdi/font_object.h"

namespace {

// cairo's stream callback: the closure is the sink passed at surface creation, and a failed sink
// write becomes CAIRO_STATUS_WRITE_ERROR, which puts the surface into an error state that broken()
// then sees.
cairo_status_t write_to_sink(void *closure, const unsigned char *data, unsigned int length) {
    OutputSink *sink = (OutputSink *)closure;
    return sink_write(sink, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The spooler code for a surface in trouble: a full disk shows through the sink's errno.
int failure_code(DeviceContext *dc) { return sink_spooler_code(dc->sink.error); }

// A document counts as failed when any of three places holds an error: the sink, the drawing
// context, or the surface.
bool broken(DeviceContext *dc) {
    return dc->sink.error || cairo_status(dc->cr) != CAIRO_STATUS_SUCCESS ||
           cairo_surface_status(dc->surface) != CAIRO_STATUS_SUCCESS;
}

// The context is destroyed before the surface it draws on, and both are nulled, so a later call
// finds nothing left to destroy.
void release(DeviceContext *dc) {
    if (dc->cr) cairo_destroy(dc->cr);
    if (dc->surface) cairo_surface_destroy(dc->surface);
    dc->cr = nullptr;
    dc->surface = nullptr;
}

// Text, bars and lines are always drawn in black.
void set_fill(DeviceContext *dc) { cairo_set_source_rgb(dc->cr, 0, 0, 0); }

}  // namespace

int cairo_device_begin(DeviceContext *dc, CairoKind kind, const char *title) {
    const PageSetup &p = dc->page;
    // The sheet in points: 5100 by 6600 units at 600 dpi gives 612 by 792 points.
    double w = p.width * 72.0 / p.dpi, h = p.height * 72.0 / p.dpi;
    // cairo takes UTF-8 only (another byte fails the surface); a DSC comment holds at most
    // 255 bytes on one line.
    char text[256];
    if (kind == CAIRO_DEVICE_PDF) {
        dc->surface = cairo_pdf_surface_create_for_stream(write_to_sink, &dc->sink, w, h);
        doc_title_utf8(title, text, sizeof text);
        cairo_pdf_surface_set_metadata(dc->surface, CAIRO_PDF_METADATA_TITLE, text);
        cairo_pdf_surface_set_metadata(dc->surface, CAIRO_PDF_METADATA_CREATOR, "Pellmark");
    } else {
        dc->surface = cairo_ps_surface_create_for_stream(write_to_sink, &dc->sink, w, h);
        // The head is copied with its terminator, and the title is then written over that
        // terminator: 9 bytes of head leave 247 for the title.
        const char head[] = "%%Title: ";
        memcpy(text, head, sizeof head);
        // An empty or null title gets a default name here; the PDF path passes the title as given.
        doc_title_utf8(title && *title ? title : "Pellmark document", text + sizeof head - 1,
                       sizeof text - (sizeof head - 1));
        cairo_ps_surface_dsc_comment(dc->surface, text);
    }
    dc->cr = cairo_create(dc->surface);
    // The scale comes before the translation, so drawing coordinates and the page offset are both
    // in device units and device (0, 0) lands at the printable area's top left.
    cairo_scale(dc->cr, 72.0 / p.dpi, 72.0 / p.dpi);
    cairo_translate(dc->cr, p.offset_x, p.offset_y);
    cairo_font_options_t *options = cairo_font_options_create();
    // Metric and outline hinting are turned off, so cairo does not fit the glyphs to a pixel grid.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(dc->cr, options);
    cairo_font_options_destroy(options);
    if (broken(dc)) {
        // The code is read before cancelling, because cancelling marks an error-free sink with
        // ECANCELED.
        int code = failure_code(dc);
        cairo_device_cancel(dc);
        return code;
    }
    return 0;
}

// There is nothing to open: cairo starts the next page when drawing resumes after cairo_show_page.
int cairo_device_begin_page(DeviceContext *) { return 0; }

// Raw bytes are dropped, and the result reports none sent.
int device_no_raw_bytes(DeviceContext *, const void *, int) { return 0; }

int cairo_device_end_page(DeviceContext *dc) {
    cairo_show_page(dc->cr);
    // broken() is asked again after the flush, so a failure during it is still reported.
    if (!broken(dc)) sink_flush(&dc->sink);
    return broken(dc) ? failure_code(dc) : 0;
}

int cairo_device_end_doc(DeviceContext *dc) {
    cairo_destroy(dc->cr);
    dc->cr = nullptr;
    // Finishing writes the rest of the document through write_to_sink, so the sink's error is read
    // only after it.
    cairo_surface_finish(dc->surface);
    bool ok = cairo_surface_status(dc->surface) == CAIRO_STATUS_SUCCESS && !dc->sink.error;
    int code = ok ? 0 : failure_code(dc);
    release(dc);
    if (!ok) {
        sink_discard(&dc->sink);
        return code;
    }
    // On success, the result is whatever committing the sink returns.
    return sink_commit(&dc->sink);
}

void cairo_device_cancel(DeviceContext *dc) {
    // Finishing would flush the document into the sink; the sink is discarded instead, so
    // the surface's last words go nowhere.
    dc->sink.error = dc->sink.error ? dc->sink.error : ECANCELED;
    release(dc);
    sink_discard(&dc->sink);
}

bool cairo_device_text(DeviceContext *dc, int x, int y, const unsigned char *bytes, int count) {
    FontObject *font = font_from(dc->font);
    if (!font || !font_realize(font, dc->page.dpi)) return false;
    cairo_t *cr = dc->cr;
    set_fill(dc);
    cairo_set_font_face(cr, font->face);
    cairo_matrix_t m;
    // The em sets the glyph height, and xscale widens or narrows it.
    cairo_matrix_init_scale(&m, font->em * font->xscale, font->em);
    cairo_set_font_matrix(cr, &m);
    // y is the cell's top, and glyphs sit on the baseline one ascent lower.
    const double baseline = y + font->tm.tmAscent;
    cairo_glyph_t glyphs[256];
    int n = 0, pen = x;
    for (int i = 0; i < count; i++) {
        int g = font->glyph[bytes[i]];
        // A byte without a glyph is not drawn but still advances the pen.
        if (g) glyphs[n++] = cairo_glyph_t{(unsigned long)g, (double)pen, baseline};
        pen += font->advance[bytes[i]];
        // For example, 600 drawable bytes go out as 256, 256 and 88 glyphs.
        if (n == 256) {  // long texts go out in batches of the fixed array
            cairo_show_glyphs(cr, glyphs, n);
            n = 0;
        }
    }
    if (n) cairo_show_glyphs(cr, glyphs, n);
    if (font->lf.lfUnderline)
        cairo_rectangle(cr, x, y + font->underline_top, pen - x, font->underline_size);
    if (font->lf.lfStrikeOut)
        cairo_rectangle(cr, x, y + font->strike_top, pen - x, font->strike_size);
    // One fill paints both bars. With neither style set the path is empty and nothing is painted.
    cairo_fill(cr);
    return !broken(dc);
}

bool cairo_device_line(DeviceContext *dc, int x0, int y0, int x1, int y1) {
    cairo_t *cr = dc->cr;
    set_fill(dc);
    // A one-unit pen covers the device units from the start up to, not including, the end.
    if (x0 == x1) {
        // For example, x0 = 3, y0 = 10, y1 = 4 gives a rectangle from y 5 with height 6, covering
        // units 5 through 10. With equal endpoints the height is 0 and nothing is drawn.
        cairo_rectangle(cr, x0, y0 < y1 ? y0 : y1 + 1, 1, y0 < y1 ? y1 - y0 : y0 - y1);
        cairo_fill(cr);
    } else if (y0 == y1) {
        cairo_rectangle(cr, x0 < x1 ? x0 : x1 + 1, y0, x0 < x1 ? x1 - x0 : x0 - x1, 1);
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, 1);
        // A diagonal line is stroked between unit centres.
        cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
        cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
        cairo_stroke(cr);
    }
    return !broken(dc);
}
