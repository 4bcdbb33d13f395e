// Holding a report from its open to its deletion: see report_hold.h.
#include "render/report_hold.h"

#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "diag/file_names.h"
#include "diag/system_text.h"

// The system's text for `error` as a cause that ends the sentence it stands in: without the
// text's own full stop.
static void SystemCause(DWORD error, char *cause, int size) {
    SystemErrorText(error, cause, (size_t)size);
    size_t length = strlen(cause);
    if (length > 0 && cause[length - 1] == '.') cause[length - 1] = 0;
}

void NoteKeepCause(PrintJob *job, const char *cause) {
    snprintf(job->keep_cause, sizeof job->keep_cause, "%s", cause);
}

// Read access, DELETE for the deletion, and read sharing only: a writer's open is refused
// while the handle is open (on Linux: noticed, see the platform layer), and the open itself
// is refused while a writer has the file.
bool HoldReport(PrintJob *job) {
    job->report_held = 0;
    HANDLE file = OpenNamedFile(job->report_name, GENERIC_READ | DELETE, FILE_SHARE_READ);
    if (file != INVALID_HANDLE_VALUE) {
        // An HFILE is the same system handle; _lread reads through it.
        job->report_file = (HFILE)(INT_PTR)file;
        job->report_held = 1;
        return true;
    }
    DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
        DebugPrintf("%s is open for writing elsewhere: it will be printed and kept\n",
                    job->report_name);
        NoteKeepCause(job, "another program still has it open for writing");
    } else if (error == ERROR_NOT_SUPPORTED) {
        DebugPrintf("%s cannot be held against writers: it will be printed and kept\n",
                    job->report_name);
        NoteKeepCause(job,
                      "no other program's writing to it can be ruled out here (the system "
                      "gives no file lease for it)");
    }
    return false;
}

// The deletion's failures in words: a writer came, the name now names another file, or the
// system's own text.
bool DeleteHeldReport(PrintJob *job, char *cause, int size) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    HANDLE file = (HANDLE)(INT_PTR)job->report_file;
    bool deleted = SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                              sizeof disposition) != 0;
    DWORD error = deleted ? 0 : GetLastError();
    ReleaseHeldReport(job);
    if (deleted) return true;
    if (error == ERROR_SHARING_VIOLATION)
        snprintf(cause, size, "another program opened it for writing while it printed");
    else if (error == ERROR_FILE_NOT_FOUND)
        snprintf(cause, size,
                 "its name no longer names the file that was printed (it was "
                 "moved or replaced meanwhile)");
    else
        SystemCause(error, cause, size);
    return false;
}

void ReleaseHeldReport(PrintJob *job) {
    if (!job->report_held) return;
    CloseHandle((HANDLE)(INT_PTR)job->report_file);
    job->report_held = 0;
    job->report_file = HFILE_ERROR;
}
