// A table spilled to a temporary file: see pdf_table.h.
#include "pdf/pdf_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An unnamed file in TMPDIR (else /tmp): O_TMPFILE where the file system has it, else a
// named one removed at once. -1 when neither can be made.
int temporary_file() {
    // TMPDIR unset or empty falls back to /tmp.
    const char *dir = getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    // O_TMPFILE opens the directory to make a file with no name; where the file system lacks it,
    // the call fails and a named file is made instead.
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    char path[4096];
    // snprintf returns the length it wanted, so a result of 4096 or more means the path was cut,
    // and no file is made.
    if (snprintf(path, sizeof path, "%s/.pellmark-table-XXXXXX", dir) >= (int)sizeof path)
        return -1;
    fd = mkostemp(path, O_CLOEXEC);
    // Removing the name at once leaves the file alive only while fd is open.
    if (fd >= 0) unlink(path);
    return fd;
}

bool write_all(int fd, const unsigned char *bytes, size_t size, off_t at) {
    // pwrite may write fewer bytes than asked, so the rest is retried at the advanced offset;
    // EINTR is retried, and a zero count counts as failure so the loop cannot spin.
    while (size > 0) {
        ssize_t n = pwrite(fd, bytes, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n, size -= (size_t)n, at += n;
    }
    return true;
}

bool read_all(int fd, unsigned char *bytes, size_t size, off_t at) {
    while (size > 0) {
        ssize_t n = pread(fd, bytes, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n, size -= (size_t)n, at += n;
    }
    return true;
}

// Moves the full window to the file; the window then starts at the next item.
bool spill(PdfTable *t) {
    if (t->fd < 0) t->fd = temporary_file();
    // The window is full here: with 8-byte items it is 32768 bytes, written at window_first * 8.
    size_t bytes = PDF_TABLE_WINDOW * t->item_size;
    if (t->fd < 0 || !write_all(t->fd, t->window, bytes, (off_t)(t->window_first * t->item_size)))
        return false;
    t->window_first += PDF_TABLE_WINDOW;
    return true;
}

}  // namespace

void pdf_table_start(PdfTable *table, size_t item_size) {
    memset(table, 0, sizeof *table);
    table->item_size = item_size;
    table->fd = -1;
}

bool pdf_table_append(PdfTable *t, const void *item) {
    if (t->failed) return false;
    // The window is allocated on the first append, so a table that gets no items allocates
    // nothing.
    if (!t->window) t->window = (unsigned char *)malloc(PDF_TABLE_WINDOW * t->item_size);
    // With 4096 items held and window_first 0, a spill makes window_first 4096, and the new item
    // goes to the window's start.
    if (!t->window || (t->count - t->window_first == PDF_TABLE_WINDOW && !spill(t))) {
        t->failed = true;
        return false;
    }
    memcpy(t->window + (t->count - t->window_first) * t->item_size, item, t->item_size);
    t->count++;
    return true;
}

bool pdf_table_set(PdfTable *t, size_t index, const void *item) {
    if (t->failed || index >= t->count) return false;
    if (index >= t->window_first) {
        memcpy(t->window + (index - t->window_first) * t->item_size, item, t->item_size);
        return true;
    }
    // Items before the window live only in the file, so they are rewritten there in place.
    if (!write_all(t->fd, (const unsigned char *)item, t->item_size, (off_t)(index * t->item_size)))
        t->failed = true;
    return !t->failed;
}

bool pdf_table_read(const PdfTable *t, size_t first, void *items, size_t n) {
    // Checking n against count - first avoids overflowing first + n.
    if (first > t->count || n > t->count - first) return false;
    unsigned char *out = (unsigned char *)items;
    if (first < t->window_first) {  // the part in the file
        // With window_first 4096, first 4000 and n 200, 96 items come from the file and 104 from
        // the window's start.
        size_t from_file = t->window_first - first < n ? t->window_first - first : n;
        if (!read_all(t->fd, out, from_file * t->item_size, (off_t)(first * t->item_size)))
            return false;
        out += from_file * t->item_size, first += from_file, n -= from_file;
    }
    if (n) memcpy(out, t->window + (first - t->window_first) * t->item_size, n * t->item_size);
    return true;
}

void pdf_table_free(PdfTable *t) {
    free(t->window);
    if (t->fd >= 0) close(t->fd);
    t->window = nullptr;
    t->fd = -1;
}
