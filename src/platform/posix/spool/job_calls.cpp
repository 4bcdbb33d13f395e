// GetJobA: what became of a document sent to a printer. A file printer's document is whole on
// disk when EndDoc returns, so its job is gone from the queue at once, as a printed job leaves
// a Windows queue. A CUPS queue's job is asked of the scheduler.
#include <cstdio>
#include <cstring>

#include "core/handles.h"
#include "core/trace.h"
#include "cups/cups_client.h"
#include "platform/windows_services.h"
#include "spool/printer_registry.h"

namespace {

DWORD status_bits(const CupsJobState &s) {
    switch (s.phase) {
        case CUPS_JOB_COMPLETED:
            return JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
        case CUPS_JOB_CANCELED:
            return JOB_STATUS_DELETED;
        case CUPS_JOB_ABORTED:
        case CUPS_JOB_UNKNOWN:
            return JOB_STATUS_ERROR;
        case CUPS_JOB_STOPPED:
            return JOB_STATUS_USER_INTERVENTION;
        default:
            return strcmp(s.state, "processing") == 0 ? JOB_STATUS_PRINTING : JOB_STATUS_SPOOLING;
    }
}

// "aborted (job-aborted-by-system): Filter failed", or for a job the scheduler lost
// "unknown (the scheduler no longer knows the job)".
void status_text(const CupsJobState &s, char *out, size_t size) {
    const char *reasons = s.reasons[0] ? s.reasons : "none";
    if (s.phase == CUPS_JOB_UNKNOWN)
        snprintf(out, size, "unknown (the scheduler no longer knows the job)");
    else if (s.message[0])
        snprintf(out, size, "%s (%s): %s", s.state, reasons, s.message);
    else
        snprintf(out, size, "%s (%s)", s.state, reasons);
}

}  // namespace

// Level 1 only. The record and its texts go into `job` when `size` holds them (*needed says
// how many bytes it takes). FALSE with ERROR_INVALID_PARAMETER for a job the printer's queue
// does not hold (a file printer's, which was whole at EndDoc), ERROR_INSUFFICIENT_BUFFER
// when `size` is short, the CUPS client's code when the scheduler does not answer,
// ERROR_INVALID_HANDLE and ERROR_INVALID_LEVEL for bad arguments.
BOOL WINAPI GetJobA(HANDLE printer, DWORD job_id, DWORD level, LPBYTE job, DWORD size,
                    LPDWORD needed) {
    TraceLine t;
    trace_begin(&t, "GetJobA");
    trace_handle(&t, "printer", printer);
    trace_int(&t, "job", job_id);
    long long forced;
    if (fault_check("GetJobA", &forced)) return (BOOL)trace_fault(&t, forced);
    const PrinterInfo *info = (const PrinterInfo *)handle_get(handle_of(printer), HK_PRINTER);
    DWORD error = ERROR_SUCCESS;
    CupsJobState state;
    if (!info) {
        error = ERROR_INVALID_HANDLE;
    } else if (level != 1) {
        error = ERROR_INVALID_LEVEL;
    } else if (info->driver != DRIVER_CUPS || job_id == 0) {
        error = ERROR_INVALID_PARAMETER;
    } else if (!cups_job_state(info->port, (int)job_id, &state)) {
        error = cups_last_error() ? cups_last_error() : ERROR_GEN_FAILURE;
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        trace_int(&t, "error", error);
        return (BOOL)trace_end(&t, FALSE);
    }
    char text[600];
    status_text(state, text, sizeof text);
    size_t name_size = strlen(info->name) + 1, text_size = strlen(text) + 1;
    DWORD total = (DWORD)(sizeof(JOB_INFO_1A) + name_size + text_size);
    if (needed) *needed = total;
    if (!job || size < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        trace_int(&t, "error", ERROR_INSUFFICIENT_BUFFER);
        return (BOOL)trace_end(&t, FALSE);
    }
    JOB_INFO_1A *record = reinterpret_cast<JOB_INFO_1A *>(job);
    memset(record, 0, sizeof *record);
    char *strings = reinterpret_cast<char *>(job) + sizeof(JOB_INFO_1A);
    memcpy(strings, info->name, name_size);
    memcpy(strings + name_size, text, text_size);
    record->JobId = job_id;
    record->pPrinterName = strings;
    record->pStatus = strings + name_size;
    record->Status = status_bits(state);
    trace_int(&t, "status", record->Status);
    trace_str(&t, "text", record->pStatus);
    return (BOOL)trace_end(&t, TRUE);
}
