// The layer's client of a CUPS scheduler: queue discovery and streamed print jobs.
//
// The device contexts and the printer registry use only these records and calls, so libcups
// stays inside this folder. Every call answers quickly when no scheduler is reachable: the
// first failed connection is remembered for a few seconds, so a run does not wait on it again.
#pragma once

#include <cstddef>

#include "win32_types.h"

// The document formats a queue takes that the device contexts can write.
enum CupsFormatBits { CUPS_TAKES_PDF = 1, CUPS_TAKES_POSTSCRIPT = 2, CUPS_TAKES_TEXT = 4 };

// One destination of a scheduler. Texts are truncated to fit (always terminated).
struct CupsQueue {
    // "queue", or "queue/instance" for an instance of the user's lpoptions; a queue of a
    // server the profile adds ends in "@server" ("office@printhost:8631").
    char name[128];
    char server[160];  // the server it is on, as the log names it ("printhost:631", a socket)
    char make_and_model[128];
    bool is_default;
    bool raw;                   // printer-make-and-model is "Local Raw Printer": no filters
    unsigned formats;           // CupsFormatBits of document-format-supported
    char formats_text[256];     // document-format-supported as the scheduler lists it
    char media_default[64];     // self-describing media name ("na_letter_8.5x11in"), "" unknown
    int width_hmm, length_hmm;  // default media in hundredths of mm, 0 unknown
    int left_hmm, bottom_hmm, right_hmm, top_hmm;  // margins in hundredths of mm, -1 unknown
    // The destination's own options (the user's and the system's lpoptions files), 0 unset.
    int default_copies;
    int default_orientation;  // DMORIENT_PORTRAIT / LANDSCAPE
    int default_source;       // DMBIN_ code
};

// Fills up to `max` queues, those of the scheduler libcups finds first, then those of each
// server the profile adds, and returns how many were filled. cups_last_error() tells whether
// the first scheduler answered. An added server that does not answer within the query
// timeout is left out, with one line on the log and stderr naming it; the others are listed.
int cups_list_queues(CupsQueue *out, int max);

// Looks one destination up by name: a queue (case as the scheduler spells it, compared
// ignoring ASCII case) or "queue/instance", optionally ending in "@server" for a server the
// profile adds. The destination's options from the lpoptions files become its defaults:
// paper, copies, orientation and source. False when the queue or instance is unknown or its
// scheduler does not answer; cups_last_error() tells which.
bool cups_find_queue(const char *name, CupsQueue *out);

// The server that destination `name` is on ("host:port" or a socket path), cut to size - 1:
// the added server its "@server" names, else the one libcups finds.
void cups_dest_server(const char *name, char *out, size_t size);

// Whether `queue` ("queue" or "queue/instance") takes paper of that size (hundredths of a
// millimetre), from its media-supported list and custom size range: 1 yes, 0 no, -1 when the
// scheduler cannot tell.
int cups_queue_has_media(const char *queue, int width_hmm, int length_hmm);

// The scheduler libcups asks (CUPS_SERVER, client.conf, else the local socket), as a host
// name or a socket path, cut to size - 1: for telling the user which one did not answer.
void cups_server_name(char *out, size_t size);

// The user's default destination as libcups resolves it (LPDEST/PRINTER, lpoptions, the
// scheduler's default): "queue" or "queue/instance". A destination the user names there that
// is a queue of a server the profile adds ("office@printhost") is that queue, whether or not
// its server answers. False when there is none.
bool cups_default_dest(char *out, size_t size);

// The size of paper `name` as destination `queue` ("queue" or "queue/instance") knows it,
// found through libcups' media functions (the queue's own media first, then the standard
// names: PWG, PPD and legacy). `queue` may be null or "" for the standard names alone.
// Fills the self-describing media name ("iso_a6_105x148mm") and the size in hundredths of
// mm; false when no size of that name is known.
bool cups_media_by_name(const char *queue, const char *name, char *pwg, size_t size, int *width_hmm,
                        int *length_hmm);

// The scheduler's own words for the last failed request on this thread ("" when none).
const char *cups_last_reason();

// Forgets a cached "scheduler down" answer and reads CUPS_SERVER and client.conf again.
void cups_client_reset();

// The Win32 error code of this thread's last call of this module (ERROR_SUCCESS after a
// success); after a failure:
// RPC_S_SERVER_UNAVAILABLE (1722) when the scheduler is down, ERROR_INVALID_PRINTER_NAME
// (1801) for an unknown queue, ERROR_NOT_READY (21) for a queue that rejects jobs,
// ERROR_ACCESS_DENIED, ERROR_NOT_ENOUGH_MEMORY, ERROR_DISK_FULL or ERROR_GEN_FAILURE (31).
DWORD cups_last_error();

// Job settings that travel to the scheduler as IPP job attributes. A zero/empty field means
// "the queue's default". The paper is the user size when both dimensions are given, else the
// paper code's form, else the named form; it travels as libcups' media name for that size.
struct CupsJobOptions {
    int copies;                           // 0 or 1: one copy
    bool collate;                         // copies as whole documents, in order
    int width_tenth_mm, length_tenth_mm;  // user paper size, 0 when not given
    int paper_code;                       // DMPAPER_ code, 0 when not given
    int source;                           // DMBIN_ code, 0 when not given
    int orientation;                      // DMORIENT_PORTRAIT (1) / LANDSCAPE (2), 0 unset
    char form_name[32];                   // a paper form name, "" when not given
    char media[64];  // the destination's media name for the paper, "" when from the above
};

// What a document is sent as.
enum CupsDocFormat { CUPS_DOC_PDF, CUPS_DOC_POSTSCRIPT, CUPS_DOC_TEXT, CUPS_DOC_RAW };

struct CupsJob;

// Creates a job on `queue` ("queue" or "queue/instance") and opens its one document of
// `format` for streaming. The destination's lpoptions go with the job; the settings in `opt`
// win over them. Returns null on failure with a Win32 code in *error (may be null).
CupsJob *cups_job_start(const char *queue, const char *title, const CupsJobOptions *opt,
                        CupsDocFormat format, DWORD *error);

// The scheduler's job id of a started job (positive).
int cups_job_id(const CupsJob *job);

// Sends the next bytes of the document. False when the scheduler refused them; the job stays
// open so the caller can cancel it.
bool cups_job_write(CupsJob *job, const void *bytes, size_t count);

// Pushes the bytes written so far to the scheduler now instead of when the connection's
// buffer fills: call it when a page is complete so the page is spooled at once. False when
// the scheduler refused them.
bool cups_job_flush(CupsJob *job);

// Closes the document and releases the job: 0 when the scheduler accepted it, else SP_ERROR
// (or SP_OUTOFDISK when the scheduler ran out of space). The job is freed in every case.
int cups_job_finish(CupsJob *job);

// Abandons the document and cancels the job on the scheduler so nothing prints; frees it.
void cups_job_cancel(CupsJob *job);

// A job's state as the scheduler tells it.
enum CupsJobPhase {
    CUPS_JOB_WAITING,    // pending, held or processing: not done yet
    CUPS_JOB_COMPLETED,  // printed
    CUPS_JOB_STOPPED,    // stopped: waits for someone at the server
    CUPS_JOB_CANCELED,
    CUPS_JOB_ABORTED,
    CUPS_JOB_UNKNOWN,  // the scheduler does not know the job (any more)
};
struct CupsJobState {
    CupsJobPhase phase;
    char state[32];     // the IPP keyword: "pending", "completed", "aborted", ...
    char reasons[256];  // job-state-reasons, comma-separated, cut to fit
    char message[256];  // job-printer-state-message, "" when none
};

// Asks the scheduler for job `id` of `queue` ("queue" or "queue/instance"). False when the
// scheduler did not answer (cups_last_error() says why); a job it does not know is answered
// with CUPS_JOB_UNKNOWN.
bool cups_job_state(const char *queue, int id, CupsJobState *out);

// After cups_default_dest failed: whether the user's default printer is a CUPS queue whose
// scheduler does not answer, rather than there being no print service at all. True when the
// scheduler is a host, or its socket exists, or the user named a default destination
// (LPDEST, PRINTER, an lpoptions file); `queue` then holds that destination's name, or
// "default" when the scheduler alone would have named it.
bool cups_default_unreachable(char *queue, size_t size);
