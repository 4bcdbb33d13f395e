// A PostScript writer for line-printer pages, the PostScript twin of the PDF text writer: the
// same runs on a grid of character cells, underlines and ruler lines, in a DSC-conforming
// Level 2 document with a small prolog of procedures. Every TrueType face is embedded once,
// in the document setup, as a Type 42 font holding the glyphs of all 256 bytes (a page
// streams out as soon as it is finished, so the faces cannot wait for the document's end).
// Positions are device units of `dpi` dots per inch from the top left of the page. Memory
// is flat: one page's text in a reused buffer and the output buffer.
//
//     PsText doc;
//     ps_text_begin(&doc, write, context, 600, "r.txt", box);
//     int regular = ps_text_font(&doc, "/usr/share/fonts/.../Mono.ttf", 0);
//     ps_text_page(&doc, 11 * 600, 8.5 * 600);
//     ps_text_run(&doc, regular, &style, x, baseline, bytes, count);
//     ps_text_end_page(&doc);
//     ps_text_finish(&doc);   // or ps_text_abandon(&doc)
#pragma once

#include "pdf/pdf_font.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_text.h"

const int PS_TEXT_FONTS = 8;

struct PsText {
    PdfOutput *out;  // allocated by ps_text_begin (64 KiB)
    int dpi;
    void *library;  // FT_Library
    PdfFont fonts[PS_TEXT_FONTS];
    int font_count;
    char title[256];      // UTF-8, one line
    double box[4];        // the marks' bounds in device units: left, top, right, bottom
    bool header_written;  // the comments, prolog and setup are out: no further faces
    long long pages;      // pages ended so far
    double device_width;  // the page size the document last asked for, points
    double device_height;
    // The open page.
    bool page_open;
    double page_width, page_height;  // points
    PdfBuffer content;               // the page's drawing, written out at its end
    int current_font;                // the font the page has selected, -1 none
    double current_em, current_stretch, current_spacing;
    bool failed;  // out of memory or the destination failed: the document is lost
};

// Starts a document that hands its bytes to `write`, titled `title` (UTF-8, one line), whose
// marks lie within `box` (device units: left, top, right, bottom). Nothing is written before
// the first page. False when memory is short.
bool ps_text_begin(PsText *doc, PdfWrite write, void *context, int dpi, const char *title,
                   const double box[4]);
// Registers a TrueType face (file and face index) and returns its number, or -1 when the face
// cannot be loaded (a CFF font, for example), all slots are taken, or the document's setup
// is already written (faces are registered before the first page).
int ps_text_font(PsText *doc, const char *path, int index);
// Opens a page of the given size in device units (ends the open one first); the first page
// writes the document's header, prolog and setup with the faces.
void ps_text_page(PsText *doc, double width, double height);
// Draws `count` bytes with font `font`, the first cell's left edge at x and the baseline at
// y; the glyphs stand one `style->cell` apart, as on the PDF writer.
void ps_text_run(PsText *doc, int font, const PdfRunStyle *style, double x, double y,
                 const unsigned char *bytes, int count);
// Draws a line of width `pen` (device units) from (x0, y0) to (x1, y1).
void ps_text_line(PsText *doc, double x0, double y0, double x1, double y1, double pen);
// Ends the open page and hands it to the output. False when the document failed.
bool ps_text_end_page(PsText *doc);
// Ends the open page, writes the trailer and releases everything. False when anything failed;
// what was written is then incomplete.
bool ps_text_finish(PsText *doc);
// Releases everything without completing the document.
void ps_text_abandon(PsText *doc);

// The Type 42 font resource of `font` (all bytes' glyphs, original glyph numbers), named
// `font->base_name`, appended to `out`. False when the face's tables cannot be subset.
bool ps_font_write(PdfOutput *out, const PdfFont *font);
