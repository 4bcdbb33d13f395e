// Copies of a document on printers without a copy count of their own: see doc_copies.h.
#include "gdi/doc_copies.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/handles.h"
#include "gdi/abort_check.h"
#include "gdi/font_object.h"

namespace {

enum RecordKind : int32_t { REC_TEXT = 1, REC_LINE, REC_RAW, REC_PAGE_END };

// One logged call; `count` bytes follow a text or raw record.
struct Record {
    int32_t kind;
    int32_t a, b, c, d;  // text: x, y; line: x0, y0, x1, y1
    int32_t font;        // text: the font handle it was drawn with
    int32_t count;
};

}  // namespace

struct CopyLog {
    FILE *file;
    long written;  // bytes of the log that count (the rest is an earlier page's, uncollated)
    int copies;
    bool collate;
    bool failed;  // a write failed: the copies cannot be made
};

namespace {

void put(DeviceContext *dc, const Record &r, const void *bytes) {
    CopyLog *log = dc->copies;
    if (!log || log->failed) return;
    if (fwrite(&r, sizeof r, 1, log->file) != 1 ||
        (r.count > 0 && bytes && fwrite(bytes, (size_t)r.count, 1, log->file) != 1))
        log->failed = true;
    else
        log->written += (long)sizeof r + (r.count > 0 ? r.count : 0);
}

// Draws one logged call again, with the font it was drawn with when that font still exists.
bool play(DeviceContext *dc, const Record &r, const unsigned char *bytes) {
    switch (r.kind) {
        case REC_TEXT: {
            int current = dc->font;
            if (font_from(r.font)) dc->font = r.font;
            bool ok = dc->ops->text(dc, r.a, r.b, bytes, r.count);
            dc->font = current;
            return ok;
        }
        case REC_LINE:
            return dc->ops->line(dc, r.a, r.b, r.c, r.d);
        case REC_RAW:
            return dc->ops->raw_bytes(dc, bytes, r.count) >= 0;
        default:
            return true;
    }
}

// Plays the log from `from` up to its end (or the next page end when `one_page`): a page is
// begun, its calls drawn and ended. *at receives where play stopped. 0 or a spooler code.
int play_page(HDC hdc, long from, long *at) {
    DeviceContext *dc = dc_from(hdc);
    if (!abort_check(hdc)) return dc_from(hdc) ? SP_APPABORT : SP_ERROR;
    CopyLog *log = dc->copies;
    if (fseek(log->file, from, SEEK_SET) != 0) return SP_ERROR;
    int r = dc->ops->begin_page(dc);
    if (r < 0) return r;
    std::vector<unsigned char> bytes;
    long pos = from;
    Record rec;
    while (pos < log->written && fread(&rec, sizeof rec, 1, log->file) == 1) {
        pos += (long)sizeof rec;
        if (rec.kind == REC_PAGE_END) break;
        bytes.resize(rec.count > 0 ? (size_t)rec.count : 0);
        if (rec.count > 0 && fread(bytes.data(), (size_t)rec.count, 1, log->file) != 1)
            return SP_ERROR;
        pos += rec.count > 0 ? rec.count : 0;
        play(dc, rec, bytes.data());
    }
    *at = pos;
    return dc->ops->end_page(dc);
}

void release(DeviceContext *dc) {
    if (!dc->copies) return;
    if (dc->copies->file) fclose(dc->copies->file);
    delete dc->copies;
    dc->copies = nullptr;
}

}  // namespace

int copies_begin(DeviceContext *dc) {
    release(dc);
    if (dc->printer.driver == DRIVER_CUPS || dc->job.copies <= 1) return 0;
    FILE *file = tmpfile();
    if (!file) return errno == ENOSPC ? SP_OUTOFDISK : SP_ERROR;
    dc->copies = new CopyLog{file, 0, dc->job.copies, dc->job.collate, false};
    return 0;
}

void copies_text(DeviceContext *dc, int x, int y, const unsigned char *bytes, int count) {
    put(dc, Record{REC_TEXT, x, y, 0, 0, dc->font, count}, bytes);
}

void copies_line(DeviceContext *dc, int x0, int y0, int x1, int y1) {
    put(dc, Record{REC_LINE, x0, y0, x1, y1, 0, 0}, nullptr);
}

void copies_raw(DeviceContext *dc, const void *bytes, int count) {
    put(dc, Record{REC_RAW, 0, 0, 0, 0, 0, count}, bytes);
}

int copies_end_page(HDC hdc) {
    DeviceContext *dc = dc_from(hdc);
    CopyLog *log = dc ? dc->copies : nullptr;
    if (!log) return 0;
    if (log->collate) {
        put(dc, Record{REC_PAGE_END, 0, 0, 0, 0, 0, 0}, nullptr);
        return log->failed ? SP_ERROR : 0;
    }
    if (log->failed || fflush(log->file) != 0) return SP_ERROR;
    for (int copy = 1; copy < log->copies; copy++) {
        long at = 0;
        int r = play_page(hdc, 0, &at);
        if (r < 0) return r;
    }
    // The next page's calls take the log from its start again.
    log->written = 0;
    return fseek(log->file, 0, SEEK_SET) == 0 ? 0 : SP_ERROR;
}

int copies_end_doc(HDC hdc) {
    DeviceContext *dc = dc_from(hdc);
    CopyLog *log = dc ? dc->copies : nullptr;
    if (!log) return 0;
    if (log->failed || fflush(log->file) != 0) {
        release(dc);
        return SP_ERROR;
    }
    for (int copy = 1; log->collate && copy < log->copies; copy++) {
        for (long at = 0; at < log->written;) {
            int r = play_page(hdc, at, &at);
            if (r < 0) return r;  // the caller abandons the document, and the log with it
        }
    }
    release(dc);
    return 0;
}

void copies_free(DeviceContext *dc) { release(dc); }
