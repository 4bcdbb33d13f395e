// Opening the destination of a document for a file printer: see document_sink.h.
#include "gdi/document_sink.h"

#include <cerrno>
#include <unistd.h>

#include "core/handles.h"
#include "diag/debug_log.h"
#include "kernel/errors.h"
#include "platform/windows_services.h"
#include "spool/output_guard.h"
#include "spool/output_names.h"
#include "spool/output_target.h"

namespace {

// A fixed target the document may not be written over: the run's own files (the report, its
// configuration file, the debug log, the trace), or a file the user may not write. Result 0,
// or the Win32 code to fail with.
DWORD refuse_fixed_target(const char *target) {
    if (output_is_protected(target)) {
        DebugPrintf(
            "Not writing the document to %s: it is the report, the configuration file, "
            "the debug log or the trace file\n",
            target);
        return ERROR_SHARING_VIOLATION;
    }
    if (access(target, F_OK) == 0 && access(target, W_OK) != 0) return ERROR_ACCESS_DENIED;
    return 0;
}

// While a command runs on the finished document, the abort procedure still gets its turns,
// so the progress dialog's Cancel stops the command. `context` is the context's handle.
bool abort_proc_says_go_on(void *context) {
    HDC hdc = handle_to<HDC>((int)(intptr_t)context);
    DeviceContext *dc = dc_from(hdc);
    if (!dc || !dc->abort_proc) return true;
    return dc->abort_proc(hdc, 0) != FALSE;
}

}  // namespace

int document_sink_open(DeviceContext *dc, const char *doc_name, const char *output,
                       const char *ext) {
    char target[4096];
    bool pipe = false;
    size_t numbered_at = SINK_FIXED_NAME;
    DWORD error = 0;
    if (!output_target(&dc->printer, doc_name, output, ext, target, sizeof target, &pipe,
                       &numbered_at)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return SP_ERROR;
    }
    if (!pipe && numbered_at == SINK_FIXED_NAME) error = refuse_fixed_target(target);
    bool ok = !error && (pipe ? sink_open_pipe(&dc->sink, target, &error)
                              : sink_open_file(&dc->sink, target, numbered_at,
                                               output_file_mode(doc_name), &error));
    if (ok) {
        if (pipe) {
            dc->sink.keep_waiting = abort_proc_says_go_on;
            dc->sink.wait_context = (void *)(intptr_t)dc->handle;
        }
        return 0;
    }
    SetLastError(error);
    return error == ERROR_DISK_FULL ? SP_OUTOFDISK : SP_ERROR;
}

int document_sink_open_cups(DeviceContext *dc, const char *title, CupsDocFormat format) {
    DWORD error = 0;
    if (!sink_open_cups(&dc->sink, dc->printer.port, title, &dc->job, format, &error)) {
        set_last_error_reason(error, cups_last_reason());
        return error == ERROR_DISK_FULL ? SP_OUTOFDISK : SP_ERROR;
    }
    dc->job_id = cups_job_id(dc->sink.job);
    return 0;
}

void document_sink_say_failure(const DeviceContext *dc) {
    int e = dc->sink.error;
    if (!e) return;
    // A CUPS write fails as EIO; the print server's own cause was recorded with it. Any other
    // errno (a cancel, a full disk) is the sink's own.
    if (dc->sink.kind == SINK_CUPS && e == EIO && cups_last_error())
        set_last_error_reason(cups_last_error(), cups_last_reason());
    else
        set_last_error(win32_error_from_errno(e));
}
