// Deleting a scratched report only after its spooler job printed: see spool_confirm.h.
#include "job/spool_confirm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/debug_log.h"
#include "job/report_outcome.h"
#include "job/startup.h"
#include "render/abort_dialog.h"

namespace {

const int STATUS_CONTROL_ID = 100;  // the progress dialog's text
const int DEFAULT_WAIT_SECONDS = 60;
const int MAX_WAIT_SECONDS = 24 * 60 * 60;
const DWORD POLL_MILLISECONDS = 500;

// A report whose job was still in the queue when the report was done.
struct Deferred {
    char *report;
    char *config;
    char printer[PRINTER_ID_SIZE];
    DWORD job;
    bool settled;
};

Deferred *deferred = nullptr;
int deferred_count = 0;
int deferred_size = 0;

// JOB_GONE: the queue no longer holds the job (a file printer's, or one printed and removed).
enum JobPhase { JOB_DONE, JOB_GONE, JOB_FAILED, JOB_WAITING };

// Asks the spooler once. The spooler's words go into `text` ("" when it said none).
JobPhase AskSpooler(const char *printer, DWORD job, char *text, size_t size) {
    text[0] = 0;
    HANDLE handle = nullptr;
    char name[PRINTER_ID_SIZE];
    snprintf(name, sizeof name, "%s", printer);
    if (!OpenPrinterA(name, &handle, nullptr) || !handle) {
        snprintf(text, size, "the printer cannot be opened (error %lu)",
                 (unsigned long)GetLastError());
        return JOB_WAITING;
    }
    BYTE buffer[2048];
    DWORD needed = 0;
    JobPhase phase = JOB_WAITING;
    if (GetJobA(handle, job, 1, buffer, sizeof buffer, &needed)) {
        const JOB_INFO_1A *info = reinterpret_cast<const JOB_INFO_1A *>(buffer);
        if (info->pStatus) snprintf(text, size, "%s", info->pStatus);
        if (info->Status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE))
            phase = JOB_DONE;
        else if (info->Status & (JOB_STATUS_ERROR | JOB_STATUS_DELETED | JOB_STATUS_DELETING))
            phase = JOB_FAILED;
    } else if (GetLastError() == ERROR_INVALID_PARAMETER) {
        phase = JOB_GONE;
    } else {
        snprintf(text, size, "the spooler did not answer (error %lu)",
                 (unsigned long)GetLastError());
    }
    ClosePrinter(handle);
    return phase;
}

char *CopyText(const char *text) {
    size_t n = strlen(text) + 1;
    char *copy = static_cast<char *>(malloc(n));
    if (copy) memcpy(copy, text, n);
    return copy;
}

// Notes a report; false when there is no memory for the note (the report is then kept).
bool Note(const PrintJob *job) {
    if (deferred_count == deferred_size) {
        int size = deferred_size ? deferred_size * 2 : 8;
        Deferred *grown = static_cast<Deferred *>(realloc(deferred, size * sizeof(Deferred)));
        if (!grown) return false;
        deferred = grown;
        deferred_size = size;
    }
    Deferred *d = &deferred[deferred_count];
    memset(d, 0, sizeof *d);
    d->report = CopyText(job->report_name);
    d->config = CopyText(job->config_name);
    if (!d->report || !d->config) {
        free(d->report);
        free(d->config);
        return false;
    }
    snprintf(d->printer, sizeof d->printer, "%s", job->spool_printer);
    d->job = (DWORD)job->spool_job;
    deferred_count++;
    return true;
}

// The wait from the profile: whole seconds, 0 up to a day; anything else is the default.
int WaitSeconds() {
    char text[32];
    GetProfileStringA("pellmark", "cups_wait", "", text, sizeof text);
    char *end = nullptr;
    long value = strtol(text, &end, 10);
    if (!text[0] || end == text || *end || value < 0) return DEFAULT_WAIT_SECONDS;
    return value > MAX_WAIT_SECONDS ? MAX_WAIT_SECONDS : (int)value;
}

// Keeps the report of `d` and says why, with the job's state in the spooler's words.
void Keep(Deferred *d, const char *why, const char *state) {
    char cause[900];
    snprintf(cause, sizeof cause, "job %lu on %s %s%s%s", (unsigned long)d->job, d->printer, why,
             state[0] ? ": " : "", state);
    DebugPrintf("Keeping %s: %s\n", d->report, cause);
    OutcomeBegin(d->report);
    OutcomeKept(d->report, cause);
    d->settled = true;
}

// One look at every job still open; with `give_up` (why the wait ends) a job not done yet
// keeps its report. Result: how many are still waiting.
int Sweep(ReportRemover remove, const char *give_up) {
    int waiting = 0;
    for (int i = 0; i < deferred_count; i++) {
        Deferred *d = &deferred[i];
        if (d->settled) continue;
        char text[700];
        JobPhase phase = AskSpooler(d->printer, d->job, text, sizeof text);
        if (phase == JOB_DONE || phase == JOB_GONE) {
            DebugPrintf("Job %lu on %s printed: deleting %s\n", (unsigned long)d->job, d->printer,
                        d->report);
            remove(d->report, d->config);
            d->settled = true;
        } else if (phase == JOB_FAILED) {
            Keep(d, "did not print", text);
        } else if (give_up) {
            Keep(d, give_up, text);
        } else {
            waiting++;
        }
    }
    return waiting;
}

void ShowWaiting(bool windows, int waiting, int seconds) {
    if (!windows) return;
    if (!progress_dialog)
        progress_dialog = CreateDialogParamA(app_instance, "AbrtDlg", GetFocus(), AbrtDlgP, 0);
    char text[200];
    snprintf(text, sizeof text, "Waiting up to %d s for %d job%s to print", seconds, waiting,
             waiting == 1 ? "" : "s");
    if (status_dialog) SetDlgItemTextA(status_dialog, STATUS_CONTROL_ID, text);
}

}  // namespace

bool DeferUntilPrinted(const PrintJob *job) {
#if defined(_WIN32)
    // The Windows spooler keeps its own copy of every spooled document, so the report is
    // deleted once its document is spooled, as it always was there.
    (void)job;
    return false;
#endif
    if (job->spool_job <= 0 || !job->spool_printer[0]) return false;
    char text[700];
    JobPhase phase = AskSpooler(job->spool_printer, (DWORD)job->spool_job, text, sizeof text);
    if (phase == JOB_GONE) return false;
    if (phase == JOB_DONE) {
        DebugPrintf("Job %d on %s printed: deleting %s\n", (int)job->spool_job, job->spool_printer,
                    job->report_name);
        return false;
    }
    if (!Note(job)) DebugPrintf("Keeping %s: no memory to wait for its job\n", job->report_name);
    return true;
}

void FinishDeferredReports(const PrintJob *job, ReportRemover remove) {
    if (deferred_count == 0) return;
    int seconds = WaitSeconds();
    DebugPrintf("Waiting up to %d s for %d job%s to print\n", seconds, deferred_count,
                deferred_count == 1 ? "" : "s");
    bool windows = !job->no_windows;
    user_abort = 0;
    DWORD start = GetTickCount();
    for (;;) {
        bool last = GetTickCount() - start >= (DWORD)seconds * 1000u;
        int waiting = Sweep(remove, !last          ? nullptr
                                    : seconds == 0 ? "was not done and cups_wait is 0"
                                                   : "was not done when the wait ended");
        if (waiting == 0) break;
        ShowWaiting(windows, waiting, seconds);
        Sleep(POLL_MILLISECONDS);
        if (windows && !AbrtProc(nullptr, 0)) {  // the user cancelled the wait
            Sweep(remove, "was not done when the wait was cancelled");
            break;
        }
    }
    if (progress_dialog) {
        DestroyWindow(progress_dialog);
        progress_dialog = nullptr;
        DiscardDialogInput();
    }
    for (int i = 0; i < deferred_count; i++) {
        free(deferred[i].report);
        free(deferred[i].config);
    }
    free(deferred);
    deferred = nullptr;
    deferred_count = deferred_size = 0;
}
