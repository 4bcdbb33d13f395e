// The page level of the PDF text writer: see pdf_text.h.
#include <cmath>
#include <cstdlib>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_page_packer.h"

namespace {

// The escape of each byte in a PDF literal string: 0 for none, else the letter after the
// backslash. CR and LF are written as escapes so that no line-end conversion can change them.
struct StringEscapes {
    unsigned char letter[256];
    constexpr StringEscapes() : letter() {
        letter[(unsigned char)'('] = '(';
        letter[(unsigned char)')'] = ')';
        letter[(unsigned char)'\\'] = '\\';
        letter[(unsigned char)'\r'] = 'r';
        letter[(unsigned char)'\n'] = 'n';
    }
};
constexpr StringEscapes escapes;

// Appends the bytes as a PDF literal string, marks them used by the font and tells whether
// each has the reference width (checked only for a face of uneven widths); one pass over the
// run, the writer's only per-byte work.
template <bool check_widths>
bool string_of(PdfBuffer *content, PdfFont *f, int reference, const unsigned char *bytes,
               int count) {
    if (!pdf_buffer_reserve(content, content->used + 2 * (size_t)count + 2)) return true;
    unsigned char *out = content->bytes + content->used;
    int odd = 0;
    *out++ = '(';
    for (int i = 0; i < count; i++) {
        unsigned char b = bytes[i];
        f->used[b] = true;
        if (check_widths) odd |= f->widths[b] ^ reference;
        unsigned char letter = escapes.letter[b];
        if (letter) {
            *out++ = '\\';
            b = letter;
        }
        *out++ = b;
    }
    *out++ = ')';
    content->used = (size_t)(out - content->bytes);
    return odd == 0;
}

bool append_string(PdfBuffer *content, PdfFont *f, int reference, const unsigned char *bytes,
                   int count) {
    if (f->even_widths && f->widths[(int)'0'] == reference)
        return string_of<false>(content, f, reference, bytes, count);
    return string_of<true>(content, f, reference, bytes, count);
}

// Emits "value operator" on a line of its own.
void set_parameter(PdfBuffer *c, double value, const char *op) {
    pdf_buffer_bytes(c, "\n", 1);
    pdf_buffer_number(c, value);
    pdf_buffer_bytes(c, " ", 1);
    pdf_buffer_text(c, op);
}

// Selects the font, size, horizontal scale, character spacing and rendering mode unless the
// page already has them.
void select_font(PdfText *doc, int font, double size, double stretch, double spacing,
                 bool embolden) {
    PdfBuffer *c = &doc->content;
    if (font != doc->current_font || fabs(size - doc->current_size) > 1e-6) {
        pdf_buffer_bytes(c, "\n/F", 3);
        pdf_buffer_integer(c, font);
        pdf_buffer_bytes(c, " ", 1);
        pdf_buffer_number(c, size);
        pdf_buffer_bytes(c, " Tf", 3);
        doc->current_font = font;
        doc->current_size = size;
    }
    if (fabs(stretch - doc->current_stretch) > 1e-6) {
        set_parameter(c, stretch * 100, "Tz");
        doc->current_stretch = stretch;
    }
    if (fabs(spacing - doc->current_spacing) > 1e-6) {
        set_parameter(c, spacing, "Tc");
        doc->current_spacing = spacing;
    }
    if (embolden != doc->current_embolden) {
        // Fill and stroke with a line of a thirtieth of the em; fill only.
        if (embolden) set_parameter(c, size / 30, "w 2 Tr");
        pdf_buffer_bytes(c, embolden ? "" : "\n0 Tr", embolden ? 0 : 5);
        doc->current_embolden = embolden;
    }
}

// The glyphs of the run as one string when every width is the reference width; otherwise,
// in place of that string, a TJ array that moves each glyph of another width back onto its
// cell.
void append_glyphs(PdfBuffer *c, PdfFont *f, int reference, const unsigned char *bytes, int count) {
    size_t start_of_run = c->used;
    if (append_string(c, f, reference, bytes, count)) {
        pdf_buffer_bytes(c, "Tj\n", 3);
        return;
    }
    c->used = start_of_run;
    pdf_buffer_bytes(c, "[", 1);
    int start = 0;
    for (int i = 0; i < count; i++) {
        int width = f->widths[bytes[i]];
        if (width == reference) continue;
        append_string(c, f, reference, bytes + start, i + 1 - start);
        pdf_buffer_integer(c, width - reference);
        start = i + 1;
    }
    if (start < count) append_string(c, f, reference, bytes + start, count - start);
    pdf_buffer_bytes(c, "] TJ\n", 5);
}

}  // namespace

void pdf_text_page(PdfText *doc, double width, double height) {
    if (doc->page_open) pdf_text_end_page(doc);
    doc->page_open = true;
    doc->page_width = width * doc->scale;
    doc->page_height = height * doc->scale;
    doc->content.used = 0;
    doc->graphics.used = 0;
    doc->current_font = -1;
    doc->current_size = 0;
    doc->current_spacing = 0;
    doc->current_pen = 1;  // the default line width is one point
    doc->current_stretch = 1;
    doc->current_embolden = false;
    doc->text_open = false;
    doc->line_x = doc->line_y = 0;
}

// Moves the text position to (left, baseline) relative to the current line's start: the
// same small moves repeat from line to line, which compresses to almost nothing.
static void move_to(PdfText *doc, double left, double baseline) {
    PdfBuffer *c = &doc->content;
    if (!doc->text_open) {
        pdf_buffer_bytes(c, "q BT\n", 5);
        doc->text_open = true;
    }
    long long x = llround(left * 1000), y = llround(baseline * 1000);
    pdf_buffer_number(c, (x - doc->line_x) / 1000.0);
    pdf_buffer_bytes(c, " ", 1);
    pdf_buffer_number(c, (y - doc->line_y) / 1000.0);
    pdf_buffer_bytes(c, " Td", 3);
    doc->line_x = x;
    doc->line_y = y;
}

void pdf_text_run(PdfText *doc, int font, const PdfRunStyle *style, double x, double y,
                  const unsigned char *bytes, int count) {
    if (!doc->page_open || font < 0 || font >= doc->font_count || count <= 0) return;
    PdfFont *f = &doc->fonts[font];
    double size = style->em * doc->scale;
    if (size <= 0) return;
    const int zero = '0';  // the reference width: a digit's, the cell of a report column
    int reference = f->widths[zero] ? f->widths[zero] : f->widths[bytes[0]];
    double stretch = style->stretch > 0 ? style->stretch : 1;
    // Tc and the glyph widths are both scaled by Tz: the cell is divided by it first.
    double spacing = style->cell * doc->scale / stretch - reference * size / 1000.0;
    double left = x * doc->scale, baseline = doc->page_height - y * doc->scale;
    move_to(doc, left, baseline);
    select_font(doc, font, size, stretch, spacing, style->embolden);
    append_glyphs(&doc->content, f, reference, bytes, count);
    if (style->underline) {
        PdfBuffer *g = &doc->graphics;
        double thickness = f->underline_thickness * size / 1000.0;
        double top = baseline + f->underline_position * size / 1000.0 - thickness / 2;
        pdf_buffer_number(g, left);
        pdf_buffer_bytes(g, " ", 1);
        pdf_buffer_number(g, top);
        pdf_buffer_bytes(g, " ", 1);
        pdf_buffer_number(g, count * style->cell * doc->scale);
        pdf_buffer_bytes(g, " ", 1);
        pdf_buffer_number(g, thickness);
        pdf_buffer_bytes(g, " re f\n", 6);
    }
}

void pdf_text_line(PdfText *doc, double x0, double y0, double x1, double y1, double pen) {
    if (!doc->page_open) return;
    PdfBuffer *g = &doc->graphics;
    double width = pen * doc->scale;
    if (fabs(width - doc->current_pen) > 1e-6) {
        pdf_buffer_number(g, width);
        pdf_buffer_bytes(g, " w\n", 3);
        doc->current_pen = width;
    }
    const double points[4] = {x0 * doc->scale, doc->page_height - y0 * doc->scale, x1 * doc->scale,
                              doc->page_height - y1 * doc->scale};
    for (int i = 0; i < 4; i++) {
        pdf_buffer_number(g, points[i]);
        pdf_buffer_bytes(g, i == 1 ? " m " : i == 3 ? " l S\n" : " ", i == 1 ? 3 : i == 3 ? 5 : 1);
    }
}

// The content stream and the page object of the oldest pending page. The page inherits the
// font resources and, when it has the first page's size, the media box from the page tree.
static void write_oldest_page(PdfText *doc) {
    const PdfPendingPage *pending = &doc->pending[doc->pending_first];
    doc->pending_first = (doc->pending_first + 1) % PDF_PACKER_PAGES;
    doc->pending_count--;
    const PdfBuffer *packed = pdf_packer_oldest(doc->packer);
    if (!packed) doc->failed = true;
    if (!doc->failed) {
        PdfOutput *out = doc->out;
        pdf_begin_object(doc, pending->content);
        pdf_output_text(out, "<< /Length ");
        pdf_output_decimal(out, packed->used, 0);
        pdf_output_text(out, " /Filter /FlateDecode >>\nstream\n");
        pdf_output_bytes(out, packed->bytes, packed->used);
        pdf_output_text(out, "\nendstream\nendobj\n");
        pdf_begin_object(doc, pending->page);
        pdf_output_text(out, "<< /Type /Page /Parent 2 0 R /Contents ");
        pdf_output_decimal(out, (uint64_t)pending->content, 0);
        pdf_output_text(out, " 0 R");
        if (pending->own_media_box)
            pdf_output_printf(out, " /MediaBox [0 0 %.3f %.3f]", pending->width, pending->height);
        pdf_output_text(out, " >>\nendobj\n");
    }
    pdf_packer_drop_oldest(doc->packer);
}

void pdf_write_pending_pages(PdfText *doc, bool all) {
    while (doc->pending_count > 0 && (all || pdf_packer_oldest_ready(doc->packer)))
        write_oldest_page(doc);
}

// The page is handed to the packer; the pages before it that are deflated meanwhile go out
// now, in order. The first page goes out at once, so that a printer gets it as early as
// without the worker.
bool pdf_text_end_page(PdfText *doc) {
    if (!doc->page_open) return !doc->failed;
    doc->page_open = false;
    // The text object's state (the stroke width of emboldened text) ends with it: the lines
    // after it start from the page's defaults.
    if (doc->text_open) pdf_buffer_bytes(&doc->content, "ET Q\n", 5);
    if (doc->graphics.used)
        pdf_buffer_bytes(&doc->content, doc->graphics.bytes, doc->graphics.used);
    if (doc->content.failed || doc->graphics.failed) doc->failed = true;
    if (doc->pending_count == PDF_PACKER_PAGES) write_oldest_page(doc);  // the ring is full
    int content = pdf_new_object(doc), page = pdf_new_object(doc);
    if (!pdf_table_append(&doc->pages, &page)) doc->failed = true;
    if (doc->failed) return false;
    if (doc->pages.count == 1) {
        doc->sheet_width = doc->page_width;
        doc->sheet_height = doc->page_height;
    }
    bool own_box = doc->page_width != doc->sheet_width || doc->page_height != doc->sheet_height;
    int slot = (doc->pending_first + doc->pending_count) % PDF_PACKER_PAGES;
    doc->pending[slot] = {content, page, doc->page_width, doc->page_height, own_box};
    doc->pending_count++;
    pdf_packer_submit(doc->packer, &doc->content);
    bool at_once = doc->pages.count == 1 || !pdf_packer_threaded(doc->packer);
    pdf_write_pending_pages(doc, at_once);
    return !doc->failed && !doc->out->failed;
}
