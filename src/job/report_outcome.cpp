// One line per report on stderr and in the debug log: printed where, or kept or not printed
// and why.
#include "job/report_outcome.h"

#include <cstdio>

#include "diag/debug_log.h"

static bool said = false;

void OutcomeBegin(const char *) { said = false; }

bool OutcomeSaid() { return said; }

// Writes one finished line to stderr and the log. A stderr nobody reads is not an error:
// the line is still in the log.
static void WriteLine(const char *line) {
    DebugPrintf("%s\n", line);
    fputs(line, stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

static void SayLine(const char *line) {
    said = true;
    WriteLine(line);
}

void OutcomeKept(const char *report, const char *cause) {
    if (said) return;
    char line[1200];  // a longer name or cause is cut: the line is only a message
    snprintf(line, sizeof line, "Kept %s: %s", report, cause);
    SayLine(line);
}

void OutcomeNotPrinted(const char *report, const char *cause) {
    if (said) return;
    char line[1200];
    snprintf(line, sizeof line, "%s: %s", report, cause);
    SayLine(line);
}

void OutcomePrinted(const char *report, int pages, const char *where) {
    if (said) return;
    char line[1200];
    snprintf(line, sizeof line, "%s: %d page%s to %s", report, pages, pages == 1 ? "" : "s", where);
    SayLine(line);
}

void OutcomeRemark(const char *report, const char *remark) {
    char line[1200];
    snprintf(line, sizeof line, "%s: %s", report, remark);
    WriteLine(line);
}
