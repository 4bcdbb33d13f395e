// What the direct PDF and PostScript writers share: the faces a document has tried, the
// nearest face for a font whose own face cannot be embedded, and where each glyph and bar of
// a text run or a line goes. Each writer hands over its document and a table of its three
// drawing operations; the placement is the same for both, so both lay out a page alike and
// as cairo does.
#pragma once

#include "gdi/font_object.h"
#include "pdf/pdf_text.h"

// One writer's operations on its document (`doc`).
struct DirectOps {
    // Embeds the face `index` of the file `path`; its writer font, or -1 when it cannot be
    // embedded (no room, not TrueType, too late in the document).
    int (*font)(void *doc, const char *path, int index);
    // Draws `count` bytes in writer font `font` with the run's style, the first glyph's
    // origin at (x, y) on the baseline.
    void (*run)(void *doc, int font, const PdfRunStyle *style, double x, double y,
                const unsigned char *bytes, int count);
    // A bar `pen` units thick from (x0, y0) to (x1, y1).
    void (*line)(void *doc, double x0, double y0, double x1, double y1, double pen);
};

// A face file the document tried: its writer font, or -1 when it could not be embedded.
struct DirectFace {
    char path[4096];
    int index;
    int font;
};

const int DIRECT_FACES = 16;  // embedded ones and refused ones, for writers of 8 fonts

struct DirectWriter {
    void *doc;
    const DirectOps *ops;
    DirectFace faces[DIRECT_FACES];
    int face_count;
    bool first_bold;  // the document's first face is itself bold
};

// The writer font of a face file, embedding it on first use; -1 when it cannot be embedded.
// A face beyond the table's room is not tried (and counts as refused).
int direct_face(DirectWriter *w, const char *path, int index);

// The writer font for a realised font and whether its strokes must be thickened: the font's
// own face when it can be embedded, else the fixed-pitch core face of the same weight, else
// the document's first face (writer font 0). The cells, em and decorations stay the font's.
int direct_font_for(DirectWriter *w, const FontObject *font, bool *embolden);

// Draws `count` bytes of `font` with the cell's top left at (left, top) in page units. Each
// byte's glyph starts where the ones before it advanced the pen, as on cairo; bytes without
// a glyph only advance it. A fixed-pitch run goes to the writer in pieces between such
// bytes, a proportional one glyph by glyph with the glyph's own advance as its cell. The
// font's underline and strike-out bars run from the left edge to the pen.
void direct_text(DirectWriter *w, const FontObject *font, double left, double top,
                 const unsigned char *bytes, int count);

// A one-unit pen from device unit (x0, y0) to (x1, y1), the page's offset (ox, oy) added.
// It covers the units from the start up to, not including, the end, as on cairo: a straight
// line is a bar one unit thick along those units.
void direct_line(DirectWriter *w, double ox, double oy, int x0, int y0, int x1, int y1);
