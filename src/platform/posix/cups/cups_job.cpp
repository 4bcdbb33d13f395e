// Streamed print jobs: Create-Job, then one Send-Document whose body is written as the
// device draws, so the scheduler holds each page as soon as the page is finished.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cups/cups_client.h"
#include "cups/cups_internal.h"
#include "cups/cups_job_options.h"
#include "core/termination.h"
#include "diag/debug_log.h"

struct CupsJob {
    http_t *http;
    char server[160];  // the added server it is on, "" for the one libcups finds
    char queue[128];
    int id;
    bool failed;  // a write was refused: the document can only be cancelled now
};

namespace {

// A busy scheduler may take a while to take the next piece of a large document; only a
// scheduler that stops answering for this long fails the job.
constexpr double kJobSeconds = 60.0;

// Jobs whose cancel did not reach the scheduler (it had gone away mid-job). They are
// cancelled when it answers again in this run: before the next job starts and at the end of
// the run. A run with more such jobs than the list holds reports the extra ones at once.
struct PendingCancel {
    char server[160];  // as CupsJob's
    char queue[128];
    int id;
};
constexpr int kPendingLimit = 32;
PendingCancel pending[kPendingLimit];
int pending_count = 0;

// Sends the cancel of job `id` on `queue` over `http` (null: not reached). True when the
// scheduler answered: the job is cancelled, or was already done or gone.
bool send_cancel(http_t *http, const char *queue, int id) {
    if (!http) return false;
    ipp_status_t status = cupsCancelJob2(http, queue, id, 0);
    httpClose(http);
    return status < IPP_STATUS_ERROR_INTERNAL;
}

// Tries the cancels still owed, over one connection per job made even if its scheduler was
// found down. Jobs stay on the list while their scheduler does not answer.
void retry_pending_cancels() {
    if (pending_count == 0) return;
    int kept = 0;
    // One failed connection is enough to know that a server is still away.
    char away[kPendingLimit][160];
    int away_count = 0;
    for (int i = 0; i < pending_count; i++) {
        PendingCancel *p = &pending[i];
        bool known_away = false;
        for (int j = 0; j < away_count && !known_away; j++)
            known_away = strcmp(away[j], p->server) == 0;
        CupsServerScope scope(p->server);
        http_t *http = known_away ? nullptr : cups_reconnect(10.0);
        if (!http && !known_away) cups_copy_text(away[away_count++], sizeof away[0], p->server);
        if (!send_cancel(http, p->queue, p->id)) pending[kept++] = *p;
    }
    pending_count = kept;
}

// At the end of the run: the last chance for owed cancels; those still owed are told on
// stderr, because the scheduler will find them when it comes back.
void cancels_at_exit() {
    retry_pending_cancels();
    for (int i = 0; i < pending_count; i++)
        fprintf(stderr,
                "Pellmark: CUPS job %d on %s%s%s could not be cancelled: the scheduler does not "
                "answer\n",
                pending[i].id, pending[i].queue, pending[i].server[0] ? " at " : "",
                pending[i].server);
}

// Cancels job `id` on `queue` of `server` ("" for the one libcups finds) over a fresh
// connection (the job's own connection may be in the middle of a document body, which cannot
// carry another request). A scheduler that does not answer is asked again later.
void cancel_on_scheduler(const char *server, const char *queue, int id) {
    CupsServerScope scope(server);
    if (send_cancel(cups_connect(10.0), queue, id)) return;
    if (pending_count == kPendingLimit || termination_pending()) {  // no later chance
        fprintf(stderr, "Pellmark: CUPS job %d on %s%s%s could not be cancelled\n", id, queue,
                server[0] ? " at " : "", server);
        return;
    }
    static bool registered = false;
    if (!registered) registered = atexit(cancels_at_exit) == 0;
    cups_copy_text(pending[pending_count].server, sizeof pending[pending_count].server, server);
    cups_copy_text(pending[pending_count].queue, sizeof pending[pending_count].queue, queue);
    pending[pending_count].id = id;
    pending_count++;
}

// Options of the destination that one of the job's own settings replaces: a landscape
// default gives way to orientation-requested, a default paper or tray to the job's.
bool replaced(const char *name, int count, cups_option_t *options) {
    struct Cover {
        const char *job, *dest;
    };
    static const Cover covers[] = {
        {"orientation-requested", "landscape"},
        {"media", "PageSize"},
        {"media", "media-size"},
        {"media-col", "media-source"},
        {"media-col", "InputSlot"},
        {"media-col", "ManualFeed"},
    };
    if (cupsGetOption(name, count, options)) return true;
    for (const Cover &c : covers)
        if (strcasecmp(name, c.dest) == 0 && cupsGetOption(c.job, count, options)) return true;
    return false;
}

// The job's attributes: its own settings, then the destination's lpoptions that none of them
// replaces. Returns the count; the array is freed with cupsFreeOptions.
int job_options(http_t *http, const char *dest_name, const CupsJobOptions *opt,
                cups_option_t **options) {
    int count = cups_job_attributes(opt, options);
    cups_dest_t *dest = cups_named_dest(http, dest_name);
    for (int i = 0; dest && i < dest->num_options; i++) {
        const cups_option_t &o = dest->options[i];
        if (!replaced(o.name, count, *options))
            count = cupsAddOption(o.name, o.value, count, options);
    }
    cupsFreeDests(dest ? 1 : 0, dest);
    return count;
}

const char *mime_type(CupsDocFormat format) {
    switch (format) {
        case CUPS_DOC_POSTSCRIPT:
            return CUPS_FORMAT_POSTSCRIPT;
        case CUPS_DOC_TEXT:
            return CUPS_FORMAT_TEXT;
        case CUPS_DOC_RAW:
            return CUPS_FORMAT_RAW;
        default:
            return CUPS_FORMAT_PDF;
    }
}

// The options as "name=value name=value", cut to fit: for the log.
void options_text(int count, const cups_option_t *options, char *out, size_t size) {
    size_t used = 0;
    out[0] = '\0';
    for (int i = 0; i < count && used + 1 < size; i++) {
        int n = snprintf(out + used, size - used, "%s%s=%s", used ? " " : "", options[i].name,
                         options[i].value);
        if (n < 0) break;
        used += (size_t)n < size - used ? (size_t)n : size - used - 1;
    }
}

// Tells the log where a job went and what went with it: the server, the queue, the job id,
// the document format and the options sent.
void log_job(const CupsJob *job, const char *dest, CupsDocFormat format, int count,
             const cups_option_t *options) {
    char server[256], sent[1024];
    cups_server_label(server, sizeof server);
    options_text(count, options, sent, sizeof sent);
    DebugPrintf("CUPS job %d on %s at %s: %s, options: %s\n", job->id, dest, server,
                mime_type(format), sent[0] ? sent : "none");
}

void free_job(CupsJob *job) {
    if (job->http) httpClose(job->http);
    free(job);
}

}  // namespace

CupsJob *cups_job_start(const char *queue, const char *title, const CupsJobOptions *opt,
                        CupsDocFormat format, DWORD *error) {
    DWORD ignored = 0;
    if (!error) error = &ignored;
    retry_pending_cancels();
    CupsJob *job = static_cast<CupsJob *>(calloc(1, sizeof(CupsJob)));
    if (!job) {
        cups_set_error(*error = ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A queue of an added server ("office@printhost") is created there; every later call on
    // the job talks to that server again.
    char local[256];
    cups_split_server(queue, local, sizeof local, job->server, sizeof job->server, nullptr, 0);
    CupsServerScope scope(job->server);
    queue = local;
    cups_split_dest(queue, job->queue, sizeof job->queue);
    job->http = cups_connect(kJobSeconds);
    if (!job->http) {
        *error = cups_last_error();
        free_job(job);
        return nullptr;
    }
    cups_connection_interruptible(job->http, kJobSeconds);
    // IPP names are UTF-8 and at most 255 bytes; the scheduler refuses the job otherwise.
    char name[256];
    cups_job_title(title, name, sizeof name);
    // The paper goes by the destination's own name for it; paper it does not have fails the
    // document here, before the scheduler accepts a job its printer would abort.
    CupsJobOptions fitted;
    int width = 0, length = 0;
    if (opt && cups_job_paper(opt, &width, &length)) {
        fitted = *opt;
        int fit =
            cups_fit_media(job->http, queue, width, length, fitted.media, sizeof fitted.media);
        if (fit == 0) {
            *error = ERROR_NOT_SUPPORTED;
            free_job(job);
            return nullptr;
        }
        if (fit == 1) {
            fitted.width_tenth_mm = fitted.length_tenth_mm = 0;
            opt = &fitted;
        }
    }
    cups_option_t *options = nullptr;
    int count = job_options(job->http, queue, opt, &options);
    if (format == CUPS_DOC_TEXT) count = cups_text_page_options(count, &options);
    job->id = cupsCreateJob(job->http, job->queue, name, count, options);
    if (job->id <= 0 && cups_transport_failed(job->http)) {
        // Nothing was sent yet: the job is created once more over a new connection, which
        // waits for a server that is restarting.
        httpClose(job->http);
        job->http = cups_connect(kJobSeconds);
        if (job->http) {
            cups_connection_interruptible(job->http, kJobSeconds);
            job->id = cupsCreateJob(job->http, job->queue, name, count, options);
        }
    }
    if (job->id > 0) log_job(job, queue, format, count, options);
    cupsFreeOptions(count, options);
    if (job->id <= 0) {
        *error = cups_set_error_from_ipp();
        char reason[256];
        cups_copy_text(reason, sizeof reason, cups_last_reason());
        // libcups reports a queue the scheduler lacks as a generic failure; say which.
        CupsQueue known;
        if (!cups_find_queue(job->queue, &known) && cups_last_error() == ERROR_INVALID_PRINTER_NAME)
            *error = ERROR_INVALID_PRINTER_NAME;
        cups_set_error(*error);
        cups_set_reason(reason);
        free_job(job);
        return nullptr;
    }
    if (cupsStartDocument(job->http, job->queue, job->id, name, mime_type(format), 1) !=
        HTTP_STATUS_CONTINUE) {
        *error = cups_set_error_from_ipp();
        cancel_on_scheduler(job->server, job->queue, job->id);
        free_job(job);
        return nullptr;
    }
    *error = ERROR_SUCCESS;
    return job;
}

int cups_job_id(const CupsJob *job) { return job ? job->id : 0; }

bool cups_job_write(CupsJob *job, const void *bytes, size_t count) {
    if (!job || job->failed) return false;
    if (count == 0) return true;
    CupsServerScope scope(job->server);
    if (cupsWriteRequestData(job->http, static_cast<const char *>(bytes), count) !=
        HTTP_STATUS_CONTINUE) {
        job->failed = true;
        cups_set_error_from_ipp();
        return false;
    }
    return true;
}

bool cups_job_flush(CupsJob *job) {
    if (!job || job->failed) return false;
    CupsServerScope scope(job->server);
    if (httpFlushWrite(job->http) < 0) {
        job->failed = true;
        cups_set_error(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

int cups_job_finish(CupsJob *job) {
    if (!job) return SP_ERROR;
    if (job->failed) {
        cups_job_cancel(job);
        return SP_ERROR;
    }
    CupsServerScope scope(job->server);
    ipp_status_t status = cupsFinishDocument(job->http, job->queue);
    int result = 0;
    CupsJobState state;
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE && cups_job_state(job->queue, job->id, &state))
        DebugPrintf("CUPS job %d on %s accepted, now %s (%s)%s%s\n", job->id, job->queue,
                    state.state, state.reasons[0] ? state.reasons : "no reasons",
                    state.message[0] ? ": " : "", state.message);
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        result = cups_set_error_from_ipp() == ERROR_DISK_FULL ? SP_OUTOFDISK : SP_ERROR;
        // The scheduler may still hold a half-received document: make sure it never prints.
        httpClose(job->http);
        job->http = nullptr;
        cancel_on_scheduler(job->server, job->queue, job->id);
    }
    free_job(job);
    return result;
}

void cups_job_cancel(CupsJob *job) {
    if (!job) return;
    // Closing the connection first abandons a document body that is still open.
    httpClose(job->http);
    job->http = nullptr;
    cancel_on_scheduler(job->server, job->queue, job->id);
    free_job(job);
}
