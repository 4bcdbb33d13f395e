// A table of fixed-size items that grows with the document without growing memory: the
// newest items stay in a window in memory, older ones go to an unnamed temporary file, which
// the system removes when the table closes it or the process ends, however it ends. The PDF
// text writer keeps an offset per object and an object number per page in such tables, so
// that a document of ten million pages costs the same memory as one of ten.
#pragma once

#include <cstddef>

// Items held in memory; a document of fewer never makes a temporary file.
const size_t PDF_TABLE_WINDOW = 4096;

struct PdfTable {
    size_t item_size;
    size_t count;         // items appended
    size_t window_first;  // index of the first item in the window
    unsigned char *window;
    int fd;       // the temporary file of the items before the window; -1 while none
    bool failed;  // memory or the temporary file failed: the table is incomplete
};

// An empty table of items of `item_size` bytes (at most 16).
void pdf_table_start(PdfTable *table, size_t item_size);
// Appends an item. False (and `failed` set) when memory or the temporary file fails.
bool pdf_table_append(PdfTable *table, const void *item);
// Replaces item `index` (below count). False as pdf_table_append.
bool pdf_table_set(PdfTable *table, size_t index, const void *item);
// Copies `n` items from `first` into `items`. False when they cannot be read.
bool pdf_table_read(const PdfTable *table, size_t first, void *items, size_t n);
// Releases the window and closes (and so removes) the temporary file.
void pdf_table_free(PdfTable *table);
