// One line per report on stderr and in the debug log: printed where, or kept or not printed
// and why.
#include "job/report_outcome.h"

#include <cstdio>
#include <cstring>
#if !defined(_WIN32)
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#endif

#include "diag/debug_log.h"

static bool said = false;
// A printed report's line was said: a later "Kept" line (printed, but not deleted) is a
// fact of its own and is still said.
static bool said_printed = false;

void OutcomeBegin(const char *) { said = said_printed = false; }

bool OutcomeSaid() { return said; }

// Lines that stderr did not take in time (nobody reads it and its pipe is full).
static long stderr_dropped = 0;

// Hands `line` and its line end to stderr without ever waiting long: a stderr whose reader
// stopped reading (a full pipe) or is gone (SIGPIPE is ignored, the write fails) costs at
// most a second per line, and the line is dropped and counted. False when it was dropped.
static bool WriteStderrLine(const char *line) {
    char text[1201];
    int length = snprintf(text, sizeof text, "%s\n", line);
    if (length < 0) return false;
    if (length >= (int)sizeof text) length = (int)sizeof text - 1;
#if defined(_WIN32)
    fwrite(text, 1, (size_t)length, stderr);
    fflush(stderr);
    return true;
#else
    fflush(stderr);  // whatever stdio holds goes first, to keep the order
    const int WAIT_MS = 1000;
    int done = 0;
    while (done < length) {
        struct pollfd out = {STDERR_FILENO, POLLOUT, 0};
        int ready = poll(&out, 1, WAIT_MS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (out.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
        // At most what a pipe takes in one piece, so a write that poll let through does not
        // wait for room.
        int piece = length - done < 512 ? length - done : 512;
        ssize_t n = write(STDERR_FILENO, text + done, (size_t)piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += (int)n;
    }
    return true;
#endif
}

// Writes one finished line to stderr and the log. A stderr nobody reads is not an error:
// the line is still in the log, which counts the lines stderr did not take.
static void WriteLine(const char *line) {
    DebugPrintf("%s\n", line);
    if (!WriteStderrLine(line)) {
        stderr_dropped++;
        DebugPrintf("stderr took no line (%ld so far): nobody reads it\n", stderr_dropped);
    }
}

static void SayLine(const char *line) {
    said = true;
    WriteLine(line);
}

void OutcomeKept(const char *report, const char *cause) {
    if (said && !said_printed) return;
    said_printed = false;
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
    said_printed = true;
}

void OutcomeRemark(const char *report, const char *remark) {
    char line[1200];
    snprintf(line, sizeof line, "%s: %s", report, remark);
    WriteLine(line);
}
