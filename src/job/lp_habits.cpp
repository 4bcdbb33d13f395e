// Hints for lp and lpr options typed to Pellmark.
#include "job/lp_habits.h"

#include <cstdio>
#include <cstring>

namespace {

// Only plain digits count: an empty text, a sign or a point gives false, so "-n -5" gets no copies
// hint.
bool IsNumber(const char *text) {
    if (!*text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// `words` ends with a null entry; the comparison is exact and case-sensitive.
bool IsAny(const char *text, const char *const *words) {
    for (; *words; ++words)
        if (!strcmp(text, *words)) return true;
    return false;
}

// The hint for lp's "-o NAME[=VALUE]" options that Pellmark has a way of its own for.
bool JobOptionHint(const char *option, char *hint, size_t size) {
    if (!strcmp(option, "landscape") || !strcmp(option, "orientation-requested=4")) {
        snprintf(hint, size, "for landscape: -orientation=landscape");
        return true;
    }
    if (!strcmp(option, "portrait") || !strcmp(option, "orientation-requested=3")) {
        snprintf(hint, size, "for portrait: -orientation=portrait");
        return true;
    }
    // An empty "media=" falls through to the general -o hint below.
    if (!strncmp(option, "media=", 6) && option[6]) {
        snprintf(hint, size, "for the paper: -form_id=%s", option + 6);
        return true;
    }
    if (!strcmp(option, "collate=true") || !strcmp(option, "Collate=True")) {
        snprintf(hint, size, "to collate copies: -collate");
        return true;
    }
    // Any other -o value still gets a hint, so the -o case always returns true.
    snprintf(hint, size, "lp's -o options are not Pellmark's: see pellmark --help");
    return true;
}

}  // namespace

bool LpHabitHint(const char *previous, const char *report, char *hint, size_t size) {
    // With no room, even the empty hint cannot be written, so nothing is touched.
    if (size == 0) return false;
    hint[0] = 0;
    // The first argument, or an empty report, is never taken for an lp habit.
    if (!previous || !report || !*report) return false;
    static const char *const printer_flags[] = {"-d", "-P", "-p", nullptr};
    static const char *const copies_flags[] = {"-n", "-#", nullptr};
    // For example, "-P office" gives "to choose a printer: -printer_id=office", whatever the
    // report name looks like.
    if (IsAny(previous, printer_flags)) {
        PrinterHint(report, hint, size);
        return true;
    }
    // For example, "-# 3" gives "for copies: -copies=3"; a count that is not a number gives no
    // hint.
    if (IsAny(previous, copies_flags) && IsNumber(report)) {
        snprintf(hint, size, "for copies: -copies=%s", report);
        return true;
    }
    if (!strcmp(previous, "-o")) return JobOptionHint(report, hint, size);
    return false;
}

void PrinterHint(const char *report, char *hint, size_t size) {
    snprintf(hint, size, "to choose a printer: -printer_id=%s", report);
}
