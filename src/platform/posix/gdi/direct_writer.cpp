// Faces and placement shared by the direct writers: see direct_writer.h.
#include "gdi/direct_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Refused faces stay in the table with -1, so a file is tried only once per document.
int direct_face(DirectWriter *w, const char *path, int index) {
    for (int i = 0; i < w->face_count; i++) {
        const DirectFace &f = w->faces[i];
        if (f.index == index && strcmp(f.path, path) == 0) return f.font;
    }
    if (w->face_count == DIRECT_FACES) return -1;
    DirectFace &f = w->faces[w->face_count++];
    snprintf(f.path, sizeof f.path, "%s", path);  // a path cut here is one fontconfig gave
    f.index = index;
    f.font = w->ops->font(w->doc, path, index);
    return f.font;
}

int direct_font_for(DirectWriter *w, const FontObject *font, bool *embolden) {
    *embolden = font->synthetic_bold;
    int own = direct_face(w, font->path, font->face_index);
    if (own >= 0) return own;
    // A weight of 600 or more counts as bold.
    bool bold = font->lf.lfWeight >= 600;
    LOGFONTA lf = font->lf;
    snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Courier New");
    FontMatch *m = (FontMatch *)malloc(sizeof(FontMatch));
    int near = m && font_match(&lf, m) ? direct_face(w, m->path, m->index) : -1;
    *embolden = bold && !(near >= 0 ? m->bold_face : w->first_bold);
    free(m);
    return near >= 0 ? near : 0;
}

void direct_text(DirectWriter *w, const FontObject *font, double left, double top,
                 const unsigned char *bytes, int count) {
    // By default the cell is the average character width; a proportional glyph replaces it with
    // its own advance.
    PdfRunStyle style = {font->em, (double)font->tm.tmAveCharWidth, false, font->xscale, false};
    int face = direct_font_for(w, font, &style.embolden);
    const double baseline = top + font->tm.tmAscent;
    int pen = 0;
    for (int i = 0; i < count;) {
        if (!font->glyph[bytes[i]]) {
            pen += font->advance[bytes[i++]];
            continue;
        }
        int j = i + 1;
        // A fixed-pitch run takes in the drawable bytes that follow. For example, A B X C, where X
        // has no glyph, becomes runs AB and C, with X's advance between them.
        if (font->monospace)
            while (j < count && font->glyph[bytes[j]]) j++;
        else
            style.cell = font->advance[bytes[i]];
        w->ops->run(w->doc, face, &style, left + pen, baseline, bytes + i, j - i);
        // Every byte of a fixed-pitch face advances one cell.
        pen += font->monospace ? (j - i) * font->tm.tmAveCharWidth : font->advance[bytes[i]];
        i = j;
    }
    // Bars as cairo fills them: top and thickness from the font.
    if (font->lf.lfUnderline) {
        // The bar is drawn along its middle with the font's thickness, so it covers the same band
        // as cairo's rectangle.
        double middle = top + font->underline_top + font->underline_size / 2.0;
        w->ops->line(w->doc, left, middle, left + pen, middle, font->underline_size);
    }
    if (font->lf.lfStrikeOut) {
        double middle = top + font->strike_top + font->strike_size / 2.0;
        w->ops->line(w->doc, left, middle, left + pen, middle, font->strike_size);
    }
}

void direct_line(DirectWriter *w, double ox, double oy, int x0, int y0, int x1, int y1) {
    if (x0 == x1 || y0 == y1) {
        bool vertical = x0 == x1 && y0 != y1;
        int from = vertical ? y0 : x0, to = vertical ? y1 : x1;
        // For example, x0 = 10 and x1 = 4 give a = 5 and b = 11, a bar covering units 5 through
        // 10, as cairo_device_line fills it.
        double a = from < to ? from : to + 1, b = from < to ? to : from + 1;
        // Equal endpoints pass neither test, so nothing is drawn.
        if (vertical)
            w->ops->line(w->doc, ox + x0 + 0.5, oy + a, ox + x0 + 0.5, oy + b, 1);
        else if (x0 != x1)
            w->ops->line(w->doc, ox + a, oy + y0 + 0.5, ox + b, oy + y0 + 0.5, 1);
    } else {
        w->ops->line(w->doc, ox + x0 + 0.5, oy + y0 + 0.5, ox + x1 + 0.5, oy + y1 + 0.5, 1);
    }
}
