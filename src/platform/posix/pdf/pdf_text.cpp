// The document level of the PDF text writer: see pdf_text.h.
#include "pdf/pdf_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_page_packer.h"

// Objects 1 and 2 are the catalog and the page tree, known before any page refers to them.
const int CATALOG_OBJECT = 1;
const int PAGES_OBJECT = 2;

int pdf_new_object(PdfText *doc) {
    uint64_t unknown = 0;
    if (!pdf_table_append(&doc->offsets, &unknown)) doc->failed = true;
    return doc->next_object++;
}

void pdf_begin_object(PdfText *doc, int number) {
    uint64_t offset = doc->out->offset;
    if (number > 0 && !pdf_table_set(&doc->offsets, (size_t)number - 1, &offset))
        doc->failed = true;
    pdf_output_decimal(doc->out, (uint64_t)number, 0);
    pdf_output_bytes(doc->out, " 0 obj\n", 7);
}

bool pdf_text_begin(PdfText *doc, PdfWrite write, void *context, int dpi) {
    memset(doc, 0, sizeof *doc);
    pdf_table_start(&doc->offsets, sizeof(uint64_t));
    pdf_table_start(&doc->pages, sizeof(int));
    doc->out = static_cast<PdfOutput *>(malloc(sizeof(PdfOutput)));
    doc->packer = pdf_packer_new(pdf_packer_threads());
    FT_Library library = nullptr;
    if (!doc->out || !doc->packer || dpi <= 0 || FT_Init_FreeType(&library) != 0) {
        pdf_packer_free(doc->packer);
        free(doc->out);
        doc->out = nullptr;
        doc->packer = nullptr;
        return false;
    }
    doc->library = library;
    doc->scale = 72.0 / dpi;
    doc->next_object = 1;
    doc->current_font = -1;
    pdf_new_object(doc);  // the catalog
    pdf_new_object(doc);  // the page tree
    pdf_output_start(doc->out, write, context);
    // The binary comment tells transfer programs that the file is not text.
    pdf_output_printf(doc->out, "%%PDF-1.4\n%%\xE2\xE3\xCF\xD3\n");
    return !doc->failed;
}

void pdf_text_info(PdfText *doc, const uint16_t *title, int count, const char *creator) {
    if (doc->info_object || !doc->out) return;
    doc->info_object = pdf_new_object(doc);
    pdf_begin_object(doc, doc->info_object);
    // The title as a hex string of UTF-16BE with its byte order mark; long titles are cut.
    pdf_output_printf(doc->out, "<< /Title <FEFF");
    for (int i = 0; i < count && i < 1024; i++) pdf_output_printf(doc->out, "%04X", title[i]);
    pdf_output_printf(doc->out, ">\n/Creator (");
    for (const char *c = creator; c && *c; c++) {
        unsigned char b = (unsigned char)*c;
        if (b >= 0x20 && b < 0x7F && b != '(' && b != ')' && b != '\\')
            pdf_output_bytes(doc->out, &b, 1);
    }
    pdf_output_printf(doc->out, ") >>\nendobj\n");
}

int pdf_text_font(PdfText *doc, const char *path, int index) {
    if (doc->font_count >= PDF_TEXT_FONTS) return -1;
    int slot = doc->font_count;
    if (!pdf_font_load(&doc->fonts[slot], doc->library, path, index)) return -1;
    doc->font_objects[slot] = pdf_new_object(doc);
    pdf_new_object(doc);  // its descriptor
    pdf_new_object(doc);  // the subset program
    pdf_new_object(doc);  // the bytes' Unicode values, for text extraction
    return doc->font_count++;
}

static void release(PdfText *doc) {
    pdf_packer_free(doc->packer);  // first: its worker may still deflate a page
    for (int i = 0; i < doc->font_count; i++) pdf_font_free(&doc->fonts[i]);
    if (doc->library) FT_Done_FreeType((FT_Library)doc->library);
    pdf_buffer_free(&doc->content);
    pdf_buffer_free(&doc->graphics);
    pdf_table_free(&doc->offsets);
    pdf_table_free(&doc->pages);
    free(doc->out);
    memset(doc, 0, sizeof *doc);
}

void pdf_text_abandon(PdfText *doc) { release(doc); }

// The page tree lists every page and holds what they share: the fonts and the size of the
// first page (a page of another size carries its own). The catalog points at it.
static void write_page_tree(PdfText *doc) {
    pdf_begin_object(doc, PAGES_OBJECT);
    pdf_output_printf(doc->out, "<< /Type /Pages /Count %zu /MediaBox [0 0 %.3f %.3f]\n",
                      doc->pages.count, doc->sheet_width, doc->sheet_height);
    pdf_output_printf(doc->out, "/Resources << /Font <<");
    for (int i = 0; i < doc->font_count; i++)
        pdf_output_printf(doc->out, " /F%d %d 0 R", i, doc->font_objects[i]);
    pdf_output_printf(doc->out, " >> >>\n/Kids [");
    int pages[1024];
    for (size_t first = 0; first < doc->pages.count; first += 1024) {
        size_t n = doc->pages.count - first < 1024 ? doc->pages.count - first : 1024;
        if (!pdf_table_read(&doc->pages, first, pages, n)) doc->failed = true;
        for (size_t i = 0; i < n && !doc->failed; i++) {
            pdf_output_bytes(doc->out, (first + i) % 10 ? " " : "\n", 1);
            pdf_output_decimal(doc->out, (uint64_t)pages[i], 0);
            pdf_output_bytes(doc->out, " 0 R", 4);
        }
    }
    pdf_output_printf(doc->out, "] >>\nendobj\n");
    pdf_begin_object(doc, CATALOG_OBJECT);
    pdf_output_printf(doc->out, "<< /Type /Catalog /Pages %d 0 R >>\nendobj\n", PAGES_OBJECT);
}

static void write_cross_references(PdfText *doc) {
    uint64_t start = doc->out->offset;
    pdf_output_printf(doc->out, "xref\n0 %d\n0000000000 65535 f \n", doc->next_object);
    uint64_t offsets[1024];
    for (size_t first = 0; first < doc->offsets.count; first += 1024) {
        size_t n = doc->offsets.count - first < 1024 ? doc->offsets.count - first : 1024;
        if (!pdf_table_read(&doc->offsets, first, offsets, n)) doc->failed = true;
        for (size_t i = 0; i < n && !doc->failed; i++) {
            pdf_output_decimal(doc->out, offsets[i], 10);
            pdf_output_bytes(doc->out, " 00000 n \n", 10);
        }
    }
    pdf_output_printf(doc->out, "trailer\n<< /Size %d /Root %d 0 R", doc->next_object,
                      CATALOG_OBJECT);
    if (doc->info_object) pdf_output_printf(doc->out, " /Info %d 0 R", doc->info_object);
    pdf_output_printf(doc->out, " >>\nstartxref\n%llu\n%%%%EOF\n", (unsigned long long)start);
}

bool pdf_text_finish(PdfText *doc) {
    if (doc->page_open) pdf_text_end_page(doc);
    pdf_write_pending_pages(doc, true);
    // The pages' compressor goes before the fonts' comes, so that the two are never held at
    // once (each takes about 650 KiB).
    pdf_packer_free(doc->packer);
    doc->packer = nullptr;
    for (int i = 0; i < doc->font_count; i++) pdf_write_font(doc, i);
    write_page_tree(doc);
    write_cross_references(doc);
    bool ok = pdf_output_flush(doc->out) && !doc->failed;
    release(doc);
    return ok;
}
