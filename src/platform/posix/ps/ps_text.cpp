// The PostScript text writer: see ps_text.h.
//
// The page's coordinate system is the device's: BP scales the default space to device units
// with y growing down, and F flips each font back upright. A run is "(bytes) x y T": ashow
// adds the spacing A to each glyph's own advance so that every glyph stands one cell after
// the one before, as Tc does in the PDF writer; B draws the text the same way and then
// strokes its outlines, for a face that is emboldened (the text stays text for converters). Lines
// are "x0 y0 x1 y1 width L".
#include "ps/ps_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The procedures, in a dictionary of their own that the setup opens and the trailer closes.
// SZ asks for the page size only when it differs from the device's by more than the 5 points
// the page device allows, so a duplex device keeps its sheet.
const char PROLOG[] =
    "%%BeginProlog\n"
    "%%BeginResource: procset Pellmark-Text 1 0\n"
    "/PMText 24 dict def PMText begin\n"
    "/SZ {/setpagedevice where {pop currentpagedevice /PageSize known\n"
    " {2 copy currentpagedevice /PageSize get aload pop exch 4 -1 roll sub abs 5 gt\n"
    "  3 1 roll sub abs 5 gt or} {true} ifelse\n"
    " {2 array astore 1 dict dup /PageSize 4 -1 roll put setpagedevice} {pop pop} ifelse}\n"
    " {pop pop} ifelse} bind def\n"
    "/BP {/PMsave save def 0 exch translate PMscale dup neg scale} bind def\n"
    "/EP {PMsave restore showpage} bind def\n"
    "/F {/Ey exch def /Ex exch def [Ex 0 0 Ey neg 0 0] makefont setfont\n"
    " /Bw Ey 30 div def} bind def\n"
    "/A {/Ax exch def} bind def\n"
    "/T {moveto Ax 0 3 -1 roll ashow} bind def\n"
    "/B {moveto currentpoint 3 -1 roll dup Ax 0 3 -1 roll ashow 3 1 roll moveto\n"
    " {PMchar dup 0 4 -1 roll put false charpath Ax 0 rmoveto} forall\n"
    " Bw setlinewidth stroke} bind def\n"
    "/L {setlinewidth 4 2 roll moveto lineto stroke} bind def\n"
    "/PMchar 1 string def /Ax 0 def /Bw 1 def\n"
    "end\n"
    "%%EndResource\n"
    "%%EndProlog\n";

// The escape of each byte in a PostScript string: 0 none, 1 a backslash before it, 2 three
// octal digits (controls and bytes past ASCII, so the document stays 7-bit text).
struct StringEscapes {
    unsigned char kind[256];
    constexpr StringEscapes() : kind() {
        for (int b = 0; b < 256; b++) kind[b] = (b < 32 || b >= 127) ? 2 : 0;
        kind[(unsigned char)'('] = kind[(unsigned char)')'] = kind[(unsigned char)'\\'] = 1;
    }
};
constexpr StringEscapes escapes;

// Appends the bytes as a string; a long one is continued on the next line (backslash and
// newline), so that no line passes the 255 characters DSC allows.
void append_string(PdfBuffer *c, const unsigned char *bytes, int count) {
    if (!pdf_buffer_reserve(c, c->used + 4 * (size_t)count + 2 * (size_t)(count / 48) + 2)) return;
    unsigned char *out = c->bytes + c->used, *line = out;
    *out++ = '(';
    for (int i = 0; i < count; i++) {
        unsigned char b = bytes[i];
        if (out - line > 200) {
            *out++ = '\\';
            *out++ = '\n';
            line = out;
        }
        switch (escapes.kind[b]) {
            case 0:
                *out++ = b;
                break;
            case 1:
                *out++ = '\\';
                *out++ = b;
                break;
            default:
                *out++ = '\\';
                *out++ = (unsigned char)('0' + (b >> 6));
                *out++ = (unsigned char)('0' + ((b >> 3) & 7));
                *out++ = (unsigned char)('0' + (b & 7));
        }
    }
    *out++ = ')';
    c->used = (size_t)(out - c->bytes);
}

void append_number(PdfBuffer *c, double value, const char *after) {
    pdf_buffer_number(c, value);
    pdf_buffer_text(c, after);
}

// The title as DSC text: as it is when it is printable ASCII, else as a string whose other
// bytes are octal escapes, so that the document stays 7-bit text.
void write_title(PdfOutput *out, const char *title) {
    bool plain = *title && *title != '(';
    for (const char *t = title; *t && plain; t++) plain = *t >= 32 && *t < 127;
    if (plain) {
        pdf_output_printf(out, "%s\n", title);
        return;
    }
    PdfBuffer text = {};
    append_string(&text, (const unsigned char *)title, (int)strlen(title));
    if (!text.failed) pdf_output_bytes(out, text.bytes, text.used);
    pdf_output_text(out, "\n");
    pdf_buffer_free(&text);
}

// The comments, the prolog and the setup with the faces, before the first page.
void write_header(PsText *doc) {
    PdfOutput *out = doc->out;
    doc->header_written = true;
    const double s = 72.0 / doc->dpi;
    pdf_output_printf(out, "%%!PS-Adobe-3.0\n%%%%Creator: Pellmark\n%%%%Title: ");
    write_title(out, doc->title);
    pdf_output_printf(out, "%%%%LanguageLevel: 2\n%%%%DocumentData: Clean7Bit\n");
    pdf_output_printf(out, "%%%%Pages: (atend)\n%%%%PageOrder: Ascend\n");
    // The marks' bounds in the default space (y up), whole points that enclose them.
    pdf_output_printf(out, "%%%%BoundingBox: %d %d %d %d\n", (int)floor(doc->box[0] * s),
                      (int)floor(doc->page_height - doc->box[3] * s), (int)ceil(doc->box[2] * s),
                      (int)ceil(doc->page_height - doc->box[1] * s));
    pdf_output_printf(out, "%%%%DocumentMedia: Plain %.0f %.0f 0 () ()\n", doc->page_width,
                      doc->page_height);
    for (int i = 0; i < doc->font_count; i++)
        pdf_output_printf(out, "%s font %s\n",
                          i ? "%%+" : "%%DocumentSuppliedResources:", doc->fonts[i].base_name);
    pdf_output_text(out, "%%EndComments\n");
    pdf_output_text(out, PROLOG);
    pdf_output_text(out, "%%BeginSetup\nPMText begin\n");
    pdf_output_printf(out, "/PMscale 72 %d div def\n", doc->dpi);
    for (int i = 0; i < doc->font_count; i++) {
        if (!ps_font_write(out, &doc->fonts[i])) doc->failed = true;
        pdf_output_printf(out, "/F%d /%s findfont def\n", i, doc->fonts[i].base_name);
    }
    pdf_output_text(out, "%%EndSetup\n");
}

// Selects the font at the run's size and stretch, and the spacing, unless the page has them.
void select_font(PsText *doc, int font, double em, double stretch, double spacing) {
    PdfBuffer *c = &doc->content;
    if (font != doc->current_font || fabs(em - doc->current_em) > 1e-6 ||
        fabs(stretch - doc->current_stretch) > 1e-6) {
        pdf_buffer_text(c, "F");
        pdf_buffer_integer(c, font);
        pdf_buffer_text(c, " ");
        append_number(c, em * stretch, " ");
        append_number(c, em, " F\n");
        doc->current_font = font;
        doc->current_em = em;
        doc->current_stretch = stretch;
    }
    if (fabs(spacing - doc->current_spacing) > 1e-4) {
        append_number(c, spacing, " A\n");
        doc->current_spacing = spacing;
    }
}

void release(PsText *doc) {
    for (int i = 0; i < doc->font_count; i++) pdf_font_free(&doc->fonts[i]);
    if (doc->library) FT_Done_FreeType((FT_Library)doc->library);
    pdf_buffer_free(&doc->content);
    free(doc->out);
    memset(doc, 0, sizeof *doc);
}

}  // namespace

bool ps_text_begin(PsText *doc, PdfWrite write, void *context, int dpi, const char *title,
                   const double box[4]) {
    memset(doc, 0, sizeof *doc);
    doc->out = static_cast<PdfOutput *>(malloc(sizeof(PdfOutput)));
    FT_Library library = nullptr;
    if (!doc->out || dpi <= 0 || FT_Init_FreeType(&library) != 0) {
        free(doc->out);
        doc->out = nullptr;
        return false;
    }
    doc->library = library;
    doc->dpi = dpi;
    doc->current_font = -1;
    size_t n = 0;  // one line: control bytes would end the comment
    for (const char *t = title ? title : ""; *t && n + 1 < sizeof doc->title; t++)
        doc->title[n++] = (unsigned char)*t < 32 ? '?' : *t;
    doc->title[n] = 0;
    memcpy(doc->box, box, sizeof doc->box);
    pdf_output_start(doc->out, write, context);
    return true;
}

int ps_text_font(PsText *doc, const char *path, int index) {
    if (doc->header_written || doc->font_count >= PS_TEXT_FONTS) return -1;
    PdfFont *font = &doc->fonts[doc->font_count];
    if (!pdf_font_load(font, doc->library, path, index)) return -1;
    FT_Face face = (FT_Face)font->face;
    if (!face->stream || !face->stream->base) {  // the subset reads the mapped file
        pdf_font_free(font);
        return -1;
    }
    return doc->font_count++;
}

void ps_text_page(PsText *doc, double width, double height) {
    if (doc->page_open) ps_text_end_page(doc);
    const double s = 72.0 / doc->dpi;
    doc->page_open = true;
    doc->page_width = width * s;
    doc->page_height = height * s;
    if (!doc->header_written) write_header(doc);
    PdfBuffer *c = &doc->content;
    c->used = 0;
    pdf_buffer_printf(c, "%%%%Page: %lld %lld\n%%%%BeginPageSetup\n", doc->pages + 1,
                      doc->pages + 1);
    append_number(c, doc->page_width, " ");
    append_number(c, doc->page_height, " SZ\n%%EndPageSetup\n");
    append_number(c, doc->page_height, " BP\n");
    doc->current_font = -1;
    doc->current_em = doc->current_stretch = 0;
    doc->current_spacing = 0;  // Ax starts at 0 on every page (the prolog's value)
}

// The glyphs stand one cell apart: a piece of glyphs of one width is one ashow, with the
// spacing that makes that width a cell; a face of even widths draws the whole run in one.
void ps_text_run(PsText *doc, int font, const PdfRunStyle *style, double x, double y,
                 const unsigned char *bytes, int count) {
    if (!doc->page_open || font < 0 || font >= doc->font_count || count <= 0) return;
    const PdfFont *f = &doc->fonts[font];
    if (style->em <= 0) return;
    double stretch = style->stretch > 0 ? style->stretch : 1;
    const char *show = style->embolden ? " B\n" : " T\n";
    PdfBuffer *c = &doc->content;
    for (int i = 0; i < count;) {
        int width = f->widths[bytes[i]], j = i + 1;
        if (!f->even_widths)
            while (j < count && f->widths[bytes[j]] == width) j++;
        else
            j = count;
        select_font(doc, font, style->em, stretch,
                    style->cell - width * style->em * stretch / 1000);
        append_string(c, bytes + i, j - i);
        append_number(c, x + i * style->cell, " ");
        append_number(c, y, show);
        i = j;
    }
    if (style->underline) {
        double thickness = f->underline_thickness * style->em / 1000.0;
        double middle = y - f->underline_position * style->em / 1000.0;
        ps_text_line(doc, x, middle, x + count * style->cell, middle, thickness);
    }
}

void ps_text_line(PsText *doc, double x0, double y0, double x1, double y1, double pen) {
    if (!doc->page_open) return;
    PdfBuffer *c = &doc->content;
    const double values[5] = {x0, y0, x1, y1, pen};
    for (int i = 0; i < 5; i++) append_number(c, values[i], i < 4 ? " " : " L\n");
}

bool ps_text_end_page(PsText *doc) {
    if (!doc->page_open) return !doc->failed;
    doc->page_open = false;
    pdf_buffer_text(&doc->content, "EP\n%%PageTrailer\n");
    if (doc->content.failed) doc->failed = true;
    if (!doc->failed) pdf_output_bytes(doc->out, doc->content.bytes, doc->content.used);
    doc->pages++;
    return !doc->failed && !doc->out->failed;
}

bool ps_text_finish(PsText *doc) {
    if (doc->page_open) ps_text_end_page(doc);
    if (!doc->header_written) write_header(doc);
    pdf_output_printf(doc->out, "%%%%Trailer\nend\n%%%%Pages: %lld\n%%%%EOF\n", doc->pages);
    bool ok = pdf_output_flush(doc->out) && !doc->failed;
    release(doc);
    return ok;
}

void ps_text_abandon(PsText *doc) { release(doc); }
