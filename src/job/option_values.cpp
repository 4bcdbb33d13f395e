// Reading an option's value: see option_values.h.
#include "job/option_values.h"

#include <charconv>
#include <cstring>

#include "printer/paper_tables.h"
#include "render/report_format.h"

// The value begins behind the first "=" of the whole text, spaces (not tabs) skipped. A value
// that then begins with a double quote loses that quote and its own last character, whatever
// that is: "x" gives x, "Courier gives Courie, a lone quote gives an empty value. Nothing else
// is removed. The text is changed in place; nullptr when there is no "=".
char *FindOptionValue(char *text) {
    char *value = strchr(text, '=');
    if (!value) return nullptr;
    value++;
    while (*value == ' ') value++;
    if (*value == '"') {
        value++;
        size_t length = strlen(value);
        if (length > 0) value[length - 1] = 0;
    }
    return value;
}

static bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal integer held at the limits of its field: a number beyond them reads as the limit
// in its direction, never as what its low bits happen to be. "INVALID ARGUMENT" reads as 0.
int32_t ReadOptionInteger(const char *value, int32_t low, int32_t high) {
    while (IsCSpace(*value)) value++;
    bool negative = *value == '-';
    if (*value == '+' || *value == '-') value++;
    // Past 2^31 every further digit only confirms the saturation; the sum stops growing
    // there, so it never overflows.
    const int64_t beyond = (int64_t)1 << 32;
    int64_t number = 0;
    for (; IsDigit(*value); value++)
        if (number < beyond) number = number * 10 + (*value - '0');
    if (negative) number = -number;
    if (number < low) return low;
    if (number > high) return high;
    return (int32_t)number;
}

// Length of the leading decimal number of `text`: digits with an optional point (at least
// one digit) and an optional exponent that has digits of its own. 0 when there is none.
// Hexadecimal, "inf" and "nan" are not numbers here.
static size_t DecimalNumberLength(const char *text) {
    size_t at = 0, digits = 0;
    while (IsDigit(text[at])) at++, digits++;
    if (text[at] == '.') {
        at++;
        while (IsDigit(text[at])) at++, digits++;
    }
    if (digits == 0) return 0;
    if (text[at] == 'e' || text[at] == 'E') {
        size_t exponent = at + 1;
        if (text[exponent] == '+' || text[exponent] == '-') exponent++;
        if (IsDigit(text[exponent])) {
            while (IsDigit(text[exponent])) exponent++;
            at = exponent;
        }
    }
    return at;
}

// For a number too large or too small for a double (`length` bytes of `text`, as
// DecimalNumberLength measured them): true when it is too large. Its decimal order (the
// place of its first significant digit plus the exponent) is then far above zero, while a
// number too small has one far below.
static bool NumberOverflows(const char *text, size_t length) {
    size_t mantissa = 0;  // bytes before the exponent
    while (mantissa < length && text[mantissa] != 'e' && text[mantissa] != 'E') mantissa++;
    const char *point = (const char *)memchr(text, '.', mantissa);
    size_t point_at = point ? (size_t)(point - text) : mantissa;
    size_t first = 0;  // the first significant digit
    while (first < mantissa && (text[first] == '0' || text[first] == '.')) first++;
    if (first == mantissa) return false;  // zero
    long order = first < point_at ? (long)(point_at - first) - 1 : -(long)(first - point_at);
    size_t at = mantissa + 1;
    bool negative = at < length && text[at] == '-';
    if (at < length && (text[at] == '+' || text[at] == '-')) at++;
    long exponent = 0;  // held at a million: far past any double either way
    for (; at < length; at++)
        if (exponent < 1000000) exponent = exponent * 10 + (text[at] - '0');
    return order + (negative ? -exponent : exponent) >= 0;
}

// The value's leading number times 10 (millimetres, when "m" or "M" is anywhere in it) or
// 254 (inches, otherwise), truncated toward zero. Products outside 32 bits are held at the
// limit instead of overflowing: 8.5i gives 2159, 23m 230, 8.27i 2100.
int32_t ReadMeasurement(const char *value) {
    double factor = strpbrk(value, "mM") ? 10.0 : 254.0;
    while (IsCSpace(*value)) value++;
    bool negative = *value == '-';
    if (*value == '+' || *value == '-') value++;
    size_t length = DecimalNumberLength(value);
    double number = 0.0;
    // A number too large for a double is the largest one (and so held at the limit below),
    // as one just inside the range is; one too small is 0.
    if (length > 0 &&
        std::from_chars(value, value + length, number).ec == std::errc::result_out_of_range)
        number = NumberOverflows(value, length) ? 1.7976931348623157e308 : 0.0;
    double product = (negative ? -number : number) * factor;
    if (!(product > -2147483648.0)) return INT32_MIN;  // also catches NaN, never produced
    if (product >= 2147483647.0) return INT32_MAX;
    return (int32_t)product;
}

// The first paper source whose name equals the value, ignoring case, gives its bin code.
// Otherwise, only while no source is set yet, the value is read as a bin number (16 bits);
// a value that is neither leaves the printer's own default source in force.
void ApplySourceOption(PrintJob *job, const char *value) {
    const PaperSource *row = FindPaperSource(value);
    if (row)
        job->source = (int16_t)row->code;
    else if (job->source == 0)
        job->source = (int16_t)ReadOptionInteger(value);
}

// A value longer than its field is cut to the field's capacity less the terminator.
void CopyOptionText(char *field, int size, const char *value) {
    size_t length = strlen(value);
    if (length > (size_t)size - 1) length = (size_t)size - 1;
    memcpy(field, value, length);
    field[length] = 0;
}

// "fit" (any case) asks for the character size that fits the report's widest line on the
// page; any other value is a size in points, read as a number as it always was.
void ApplyPitchOption(PrintJob *job, const char *value) {
    if (EqualIgnoringAsciiCase(value, "fit")) {
        job->pitch_fit = 1;
        job->pitch = 0;
        return;
    }
    job->pitch_fit = 0;
    job->pitch = (int16_t)ReadOptionInteger(value, INT16_MIN, INT16_MAX);
}

// text, pcl, escp or auto (any case); any other value leaves the format as it was, as the
// option did before it had an action. An explicit `text` also lets a file that is no text
// report print as text all the same.
void ApplyFormatOption(PrintJob *job, const char *value) {
    job->format_text = EqualIgnoringAsciiCase(value, "text");
    static const struct {
        const char *name;
        BYTE format;
    } formats[] = {
        {"text", FORMAT_TEXT}, {"pcl", FORMAT_PCL}, {"escp", FORMAT_ESCP}, {"auto", FORMAT_AUTO}};
    for (const auto &row : formats)
        if (EqualIgnoringAsciiCase(value, row.name)) job->format = row.format;
}
