// The subset of a TrueType font program for the PDF text path, made by HarfBuzz's subsetter:
// see pdf_font.h. The subset keeps the glyphs of the used bytes' characters (and the glyphs
// they are built from), renumbered, with a cmap of those characters, so a viewer finds each
// glyph through the WinAnsi name's Unicode value as it does in the whole font. Its tables are
// the ones a PDF viewer needs of an embedded TrueType program; the hinting stays.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <hb-subset.h>
#include <hb.h>

#include <cstdlib>
#include <cstring>

#include "gdi/code_pages.h"
#include "pdf/pdf_font.h"

namespace {

const char *const KEPT_TABLES[] = {"cmap", "cvt ", "fpgm", "glyf", "head",
                                   "hhea", "hmtx", "loca", "maxp", "prep"};

// The font file of the face, whole (all faces of a collection): the bytes FreeType has mapped
// when it has, else a copy the blob owns; nullptr when FreeType cannot give them or memory is
// short. The blob lives shorter than the face.
hb_blob_t *font_file(FT_Face face) {
    if (face->stream && face->stream->base && face->stream->size > 0)
        return hb_blob_create_or_fail((const char *)face->stream->base,
                                      (unsigned)face->stream->size, HB_MEMORY_MODE_READONLY,
                                      nullptr, nullptr);
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) != 0 || length == 0) return nullptr;
    FT_Byte *bytes = static_cast<FT_Byte *>(malloc(length));
    if (!bytes) return nullptr;
    if (FT_Load_Sfnt_Table(face, 0, 0, bytes, &length) != 0) {
        free(bytes);
        return nullptr;
    }
    return hb_blob_create_or_fail((const char *)bytes, (unsigned)length, HB_MEMORY_MODE_WRITABLE,
                                  bytes, free);
}

// Drops every table of the face but the kept ones.
void drop_other_tables(hb_face_t *face, hb_subset_input_t *input) {
    hb_set_t *drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    hb_set_clear(drop);
    hb_tag_t tags[64];
    unsigned offset = 0, count;
    do {
        count = sizeof tags / sizeof tags[0];
        hb_face_get_table_tags(face, offset, &count, tags);
        for (unsigned i = 0; i < count; i++) {
            bool kept = false;
            for (const char *name : KEPT_TABLES)
                kept = kept || tags[i] == hb_tag_from_string(name, 4);
            if (!kept) hb_set_add(drop, tags[i]);
        }
        offset += count;
    } while (count == sizeof tags / sizeof tags[0]);
}

// The subset of `face` for the used bytes' characters, or nullptr.
hb_face_t *subset_face(hb_face_t *face, const PdfFont *font) {
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input) return nullptr;
    hb_set_t *unicodes = hb_subset_input_unicode_set(input);
    for (int byte = 0; byte < 256; byte++)
        if (font->used[byte] && font->glyph[byte]) hb_set_add(unicodes, ansi_unicode()[byte]);
    drop_other_tables(face, input);
    hb_face_t *subset = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    return subset;
}

}  // namespace

bool pdf_font_subset(const PdfFont *font, unsigned char **program, size_t *size) {
    *program = nullptr;
    *size = 0;
    FT_Face ft = (FT_Face)font->face;
    hb_blob_t *file = ft ? font_file(ft) : nullptr;
    if (!file) return false;
    hb_face_t *face = hb_face_create(file, (unsigned)(ft->face_index & 0xFFFF));
    hb_blob_destroy(file);
    hb_face_t *subset = subset_face(face, font);
    hb_face_destroy(face);
    if (!subset) return false;
    hb_blob_t *bytes = hb_face_reference_blob(subset);
    hb_face_destroy(subset);
    unsigned length = 0;
    const char *data = hb_blob_get_data(bytes, &length);
    if (length > 0) *program = static_cast<unsigned char *>(malloc(length));
    if (*program) {
        memcpy(*program, data, length);
        *size = length;
    }
    hb_blob_destroy(bytes);
    return *program != nullptr;
}
