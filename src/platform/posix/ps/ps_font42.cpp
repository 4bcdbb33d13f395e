// A TrueType face as a PostScript Type 42 font: see ps_text.h. The font program is a subset
// made by HarfBuzz's subsetter that keeps the glyphs of every Windows-1252 byte (and the
// glyphs they are built from) under their own glyph numbers, so the CharStrings dictionary
// names the face's glyph numbers directly. The program travels in the sfnts array as hex
// strings cut at table or glyph boundaries, each under 64 KiB.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <hb-subset.h>
#include <hb.h>

#include <cstdlib>
#include <cstring>

#include "gdi/cp1252.h"
#include "ps/ps_text.h"

namespace {

const char *const KEPT_TABLES[] = {"cvt ", "fpgm", "glyf", "head", "hhea",
                                   "hmtx", "loca", "maxp", "prep"};

// A string of the sfnts array holds at most this many bytes of the program (the limit of a
// PostScript string, less the padding byte, kept even).
const size_t SFNTS_STRING = 65534;

uint32_t be32(const unsigned char *p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
uint16_t be16(const unsigned char *p) { return (uint16_t)(p[0] << 8 | p[1]); }

// The subset program, or nullptr. The blob of the face file lives shorter than the face.
hb_blob_t *subset_program(const PdfFont *font) {
    FT_Face ft = (FT_Face)font->face;
    if (!ft || !ft->stream || !ft->stream->base || ft->stream->size == 0) return nullptr;
    hb_blob_t *file =
        hb_blob_create_or_fail((const char *)ft->stream->base, (unsigned)ft->stream->size,
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    if (!file) return nullptr;
    hb_face_t *face = hb_face_create(file, (unsigned)(ft->face_index & 0xFFFF));
    hb_blob_destroy(file);
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    hb_face_t *subset = nullptr;
    if (input) {
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
        hb_set_t *glyphs = hb_subset_input_glyph_set(input);
        hb_set_add(glyphs, 0);
        for (int byte = 0; byte < 256; byte++)
            if (font->glyph[byte]) hb_set_add(glyphs, font->glyph[byte]);
        hb_set_t *drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        hb_set_clear(drop);
        hb_set_invert(drop);  // every table is dropped but the kept ones
        for (const char *name : KEPT_TABLES) hb_set_del(drop, hb_tag_from_string(name, 4));
        subset = hb_subset_or_fail(face, input);
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    if (!subset) return nullptr;
    hb_blob_t *bytes = hb_face_reference_blob(subset);
    hb_face_destroy(subset);
    return bytes;
}

// Where the program may be cut: the start of each table and of each glyph of glyf; the
// program's end last. Returns the count (at most `max`), in increasing order.
size_t cut_points(const unsigned char *p, size_t size, size_t *cuts, size_t max) {
    size_t n = 0;
    if (size < 12) return 0;
    unsigned tables = be16(p + 4);
    size_t glyf = 0, glyf_length = 0, loca = 0, loca_length = 0;
    bool long_loca = false;
    for (unsigned t = 0; t < tables && 12 + 16 * (size_t)(t + 1) <= size; t++) {
        const unsigned char *entry = p + 12 + 16 * t;
        size_t offset = be32(entry + 8), length = be32(entry + 12);
        if (offset > size || length > size - offset) continue;
        if (memcmp(entry, "glyf", 4) == 0) glyf = offset, glyf_length = length;
        if (memcmp(entry, "loca", 4) == 0) loca = offset, loca_length = length;
        if (memcmp(entry, "head", 4) == 0 && length >= 52) long_loca = be16(p + offset + 50);
        if (n < max) cuts[n++] = offset;
    }
    size_t step = long_loca ? 4 : 2;
    for (size_t i = 0; glyf && loca && i + step <= loca_length && n < max; i += step) {
        size_t at = long_loca ? be32(p + loca + i) : 2 * (size_t)be16(p + loca + i);
        if (at < glyf_length) cuts[n++] = glyf + at;
    }
    if (n < max) cuts[n++] = size;
    qsort(cuts, n, sizeof *cuts, [](const void *a, const void *b) {
        size_t x = *(const size_t *)a, y = *(const size_t *)b;
        return x < y ? -1 : x > y;
    });
    return n;
}

// One string of the sfnts array: the bytes in hex, lines of 64 bytes, and the padding byte
// that Type 42 readers drop from a string of odd length.
void write_hex_string(PdfOutput *out, const unsigned char *bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    char line[130];
    pdf_output_bytes(out, "<", 1);
    for (size_t i = 0; i < count; i += 64) {
        size_t n = count - i < 64 ? count - i : 64, k = 0;
        line[k++] = '\n';
        for (size_t j = 0; j < n; j++) {
            line[k++] = digits[bytes[i + j] >> 4];
            line[k++] = digits[bytes[i + j] & 15];
        }
        pdf_output_bytes(out, line, k);
    }
    pdf_output_text(out, "\n00>\n");
}

// The sfnts array: the program cut into strings that end at cut points.
bool write_sfnts(PdfOutput *out, const unsigned char *p, size_t size) {
    size_t max = 65536 + 64;
    size_t *cuts = (size_t *)malloc(max * sizeof *cuts);
    if (!cuts) return false;
    size_t n = cut_points(p, size, cuts, max);
    pdf_output_text(out, "/sfnts [\n");
    size_t start = 0, c = 0;
    while (start < size) {
        size_t end = start;
        for (; c < n && cuts[c] - start <= SFNTS_STRING; c++)
            if (cuts[c] % 2 == 0 || cuts[c] == size) end = cuts[c];
        if (end == start) end = start + SFNTS_STRING < size ? start + SFNTS_STRING : size;
        write_hex_string(out, p + start, end - start);
        start = end;
    }
    pdf_output_text(out, "] def\n");
    free(cuts);
    return true;
}

}  // namespace

bool ps_font_write(PdfOutput *out, const PdfFont *font) {
    hb_blob_t *program = subset_program(font);
    unsigned size = 0;
    const unsigned char *bytes =
        program ? (const unsigned char *)hb_blob_get_data(program, &size) : nullptr;
    if (!bytes || size < 12) {
        hb_blob_destroy(program);
        return false;
    }
    pdf_output_printf(out, "%%%%BeginResource: font %s\n", font->base_name);
    pdf_output_printf(out,
                      "11 dict begin\n/FontName /%s def\n/FontType 42 def\n/PaintType 0 def\n"
                      "/FontMatrix [1 0 0 1 0 0] def\n/FontBBox [%.3f %.3f %.3f %.3f] def\n",
                      font->base_name, font->bbox[0] / 1000.0, font->bbox[1] / 1000.0,
                      font->bbox[2] / 1000.0, font->bbox[3] / 1000.0);
    // Glyph names after the characters (uniXXXX), so that a converter finds the text.
    pdf_output_text(out, "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n");
    int named = 0;
    for (int byte = 0; byte < 256; byte++) {
        if (!font->glyph[byte]) continue;
        pdf_output_printf(out, "dup %d /uni%04X put%s", byte, cp1252_unicode[byte],
                          ++named % 4 ? " " : "\n");
    }
    pdf_output_printf(out, "readonly def\n/CharStrings %d dict dup begin\n/.notdef 0 def\n",
                      named + 1);
    for (int byte = 0, n = 0; byte < 256; byte++) {
        if (!font->glyph[byte]) continue;
        pdf_output_printf(out, "/uni%04X %d def%s", cp1252_unicode[byte], font->glyph[byte],
                          ++n % 6 ? " " : "\n");
    }
    pdf_output_text(out, "\nend readonly def\n");
    bool ok = write_sfnts(out, bytes, size);
    pdf_output_text(out, "FontName currentdict end definefont pop\n%%EndResource\n");
    hb_blob_destroy(program);
    return ok;
}
