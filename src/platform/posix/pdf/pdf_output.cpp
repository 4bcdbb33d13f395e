// Buffered PDF output and reusable byte buffers: see pdf_output.h.
#include "pdf/pdf_output.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Writes the decimal digits of `value` into `text` (room for 20), at least `digits` of
// them; returns their count. The writer's numbers go through here instead of printf: they
// are written for every page and every run.
static size_t decimal(char *text, uint64_t value, int digits) {
    // Digits come out lowest first and are reversed at the end; 20 places hold any uint64_t, and
    // padding stops there. The do-while writes "0" for zero; 7 with 3 digits gives "007".
    char reversed[20];
    int n = 0;
    do {
        reversed[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n < digits && n < (int)sizeof reversed) reversed[n++] = '0';
    for (int i = 0; i < n; i++) text[i] = reversed[n - 1 - i];
    return (size_t)n;
}

void pdf_output_start(PdfOutput *out, PdfWrite write, void *context) {
    out->write = write;
    out->context = context;
    out->offset = 0;
    out->failed = false;
    out->used = 0;
}

// Hands `count` bytes to the destination unless it failed before.
static void hand_on(PdfOutput *out, const void *bytes, size_t count) {
    // After the first refusal every later block is dropped without calling the destination again.
    if (out->failed || count == 0) return;
    if (!out->write(out->context, bytes, count)) out->failed = true;
}

bool pdf_output_flush(PdfOutput *out) {
    hand_on(out, out->buffer, out->used);
    out->used = 0;
    return !out->failed;
}

void pdf_output_bytes(PdfOutput *out, const void *bytes, size_t count) {
    // The offset counts every byte even when nothing more is handed on, so object offsets stay
    // consistent.
    out->offset += count;
    // The buffer is flushed before the new bytes to keep their order; a block as large as the
    // buffer then goes straight to the destination instead of being copied.
    if (out->used + count > sizeof out->buffer) {
        pdf_output_flush(out);
        if (count >= sizeof out->buffer) {
            hand_on(out, bytes, count);
            return;
        }
    }
    memcpy(out->buffer + out->used, bytes, count);
    out->used += count;
}

void pdf_output_text(PdfOutput *out, const char *text) {
    pdf_output_bytes(out, text, strlen(text));
}

void pdf_output_decimal(PdfOutput *out, uint64_t value, int digits) {
    char text[20];
    pdf_output_bytes(out, text, decimal(text, value, digits));
}

void pdf_output_printf(PdfOutput *out, const char *format, ...) {
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    int n = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // vsnprintf returns the full length even when it cut the text, so the count is capped at 4095.
    if (n < 0) return;
    pdf_output_bytes(out, text, (size_t)n < sizeof text ? (size_t)n : sizeof text - 1);
}

bool pdf_buffer_reserve(PdfBuffer *buffer, size_t capacity) {
    if (buffer->failed) return false;
    if (capacity <= buffer->capacity) return true;
    // Growth starts at 4096 and doubles: a request for 10000 bytes from an empty buffer yields
    // 16384. On failure realloc leaves the old bytes, which stay owned by the buffer, and failed
    // stays set, so every later reserve fails too.
    size_t grown = buffer->capacity ? buffer->capacity : 4096;
    while (grown < capacity) grown *= 2;
    unsigned char *bytes = static_cast<unsigned char *>(realloc(buffer->bytes, grown));
    if (!bytes) {
        buffer->failed = true;
        return false;
    }
    buffer->bytes = bytes;
    buffer->capacity = grown;
    return true;
}

void pdf_buffer_bytes(PdfBuffer *buffer, const void *bytes, size_t count) {
    if (count == 0) return;
    // A failed reserve drops these bytes; the buffer's failed flag tells the caller.
    if (!pdf_buffer_reserve(buffer, buffer->used + count)) return;
    memcpy(buffer->bytes + buffer->used, bytes, count);
    buffer->used += count;
}

void pdf_buffer_printf(PdfBuffer *buffer, const char *format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    int n = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (n < 0) return;
    pdf_buffer_bytes(buffer, text, (size_t)n < sizeof text ? (size_t)n : sizeof text - 1);
}

void pdf_buffer_text(PdfBuffer *buffer, const char *text) {
    pdf_buffer_bytes(buffer, text, strlen(text));
}

void pdf_buffer_integer(PdfBuffer *buffer, long long value) {
    char text[21];
    size_t n = 0;
    if (value < 0) text[n++] = '-';
    // Negating in unsigned arithmetic also gives the magnitude of the most negative value, whose
    // 19 digits fit with the sign in the 21 bytes.
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    n += decimal(text + n, magnitude, 0);
    pdf_buffer_bytes(buffer, text, n);
}

void pdf_buffer_free(PdfBuffer *buffer) {
    free(buffer->bytes);
    *buffer = PdfBuffer{};
}

// Integer arithmetic instead of printf's floating-point path: the content of a page is mostly
// numbers, and this is its hottest formatting. Whole numbers, the common case, skip the
// fraction.
void pdf_buffer_number(PdfBuffer *buffer, double value) {
    // The text is written straight into the buffer, so room for a sign, up to 19 digits, a point
    // and three decimals is reserved first.
    if (!pdf_buffer_reserve(buffer, buffer->used + 32)) return;
    char *text = (char *)buffer->bytes + buffer->used;
    size_t n = 0;
    // Rounding to thousandths: 12.3456 gives 12346, written "12.346"; 2.5 gives fraction 500,
    // written "2.5"; 0.05 gives fraction 50, written "0.05".
    long long thousandths = llround(value * 1000.0);
    if (thousandths < 0) {
        text[n++] = '-';
        thousandths = -thousandths;
    }
    int fraction = (int)(thousandths % 1000);
    n += decimal(text + n, (uint64_t)(thousandths / 1000), 0);
    if (fraction) {
        text[n++] = '.';
        text[n++] = (char)('0' + fraction / 100);
        if (fraction % 100) {
            text[n++] = (char)('0' + fraction / 10 % 10);
            if (fraction % 10) text[n++] = (char)('0' + fraction % 10);
        }
    }
    if (n == 2 && text[0] == '-' && text[1] == '0') n = 1, text[0] = '0';
    buffer->used += n;
}
