// Words for what became of a report, said once through the report outcome module.
#include "render/print_outcome.h"

#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "diag/system_text.h"
#include "job/lp_habits.h"
#include "printer/paper_tables.h"
#include "job/report_outcome.h"
#include "job/startup.h"

namespace {

const int CAUSE_SIZE = 512;   // with its terminator; a longer cause is cut
const int NAME_SIZE = 1024;   // a report's name as shown; a longer one is cut
const int PLACE_SIZE = 4400;  // a document's place as shown
const int PROFILE_VALUE_SIZE = 16;

// True when `name` is a printer's name: a missing report that is one was most likely meant
// as the printer. Names with a folder or an extension are reports.
bool IsPrinterName(const char *name) {
    if (!name[0] || strchr(name, '/') || strchr(name, '\\') || strchr(name, '.')) return false;
    HANDLE printer = nullptr;
    // OpenPrinterA takes a writable name on Windows; it is not changed.
    char copy[PRINTER_ID_SIZE];
    if (snprintf(copy, sizeof copy, "%s", name) >= (int)sizeof copy) return false;
    if (!OpenPrinterA(copy, &printer, nullptr) || !printer) return false;
    ClosePrinter(printer);
    return true;
}

// Copies `text` into `out` (cut to size - 1) with the bytes a terminal would act on shown
// as \xNN: control bytes, DEL, and the C1 controls as UTF-8 writes them (C2 80..C2 9F).
// A report's name comes from the host and may hold anything; other bytes, UTF-8 letters
// among them, stay as they are.
void ShowText(const char *text, char *out, size_t size) {
    size_t used = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
        bool c1 = p[0] == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F;
        char piece[16];
        if (c1) {
            snprintf(piece, sizeof piece, "\\xC2\\x%02X", p[1]);
            ++p;
        } else if (*p < 0x20 || *p == 0x7F) {
            snprintf(piece, sizeof piece, "\\x%02X", *p);
        } else {
            piece[0] = (char)*p;
            piece[1] = 0;
        }
        size_t n = strlen(piece);
        if (used + n >= size) break;
        memcpy(out + used, piece, n);
        used += n;
    }
    out[used] = 0;
}

// The report's name and the cause, each shown safely, as the report's one line.
void NotPrinted(const PrintJob *job, const char *cause) {
    char name[NAME_SIZE], shown[CAUSE_SIZE];
    ShowText(job->report_name, name, sizeof name);
    ShowText(cause, shown, sizeof shown);
    OutcomeNotPrinted(name, shown);
}

}  // namespace

void SayOpenFailed(const PrintJob *job, DWORD error) {
    char cause[CAUSE_SIZE];
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        char text[CAUSE_SIZE - 32];
        SystemErrorText(error, text, sizeof text);
        snprintf(cause, sizeof cause, "not printed: %s", text);
        NotPrinted(job, cause);
        return;
    }
    char hint[CAUSE_SIZE - 32];
    bool habit = LpHabitHint(PreviousArgument(), job->report_name, hint, sizeof hint);
    if (!habit && IsPrinterName(job->report_name)) {
        PrinterHint(job->report_name, hint, sizeof hint);
        habit = true;
    }
    if (habit)
        snprintf(cause, sizeof cause, "no such report (%s)", hint);
    else
        snprintf(cause, sizeof cause, "no such report");
    NotPrinted(job, cause);
}

void SayNotPrinted(const PrintJob *job, const char *why) {
    char cause[CAUSE_SIZE];
    snprintf(cause, sizeof cause, "not printed: %s", why);
    NotPrinted(job, cause);
}

void SayPrinterMissing(const PrintJob *job) {
    char cause[CAUSE_SIZE];
    snprintf(cause, sizeof cause,
             "not printed: printer %s cannot be opened; no later report is printed either",
             job->printer_id[0] ? job->printer_id : "(none)");
    NotPrinted(job, cause);
}

void SayCancelled(const PrintJob *job) { NotPrinted(job, "cancelled: nothing of it was printed"); }

void SayPrinted(const PrintJob *job, int pages, const char *where) {
    char name[NAME_SIZE], place[PLACE_SIZE];
    ShowText(job->report_name, name, sizeof name);
    ShowText(where, place, sizeof place);
    if (!QuietProfile()) {
        OutcomePrinted(name, pages, place);
        return;
    }
    DebugPrintf("%s: %d page%s to %s\n", name, pages, pages == 1 ? "" : "s", place);
}

bool QuietProfile() {
    static int quiet = -1;
    if (quiet < 0) {
        char value[PROFILE_VALUE_SIZE];
        GetProfileStringA("pellmark", "quiet", "0", value, sizeof value);
        quiet = EqualIgnoringAsciiCase(value, "1") || EqualIgnoringAsciiCase(value, "yes") ||
                EqualIgnoringAsciiCase(value, "true") || EqualIgnoringAsciiCase(value, "on");
    }
    return quiet == 1;
}
