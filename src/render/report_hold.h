// A report printed with SCRATCH is held from its open to its deletion: read through a handle
// that keeps writers out (or tells when one came), and deleted through that same handle, so
// that only the very file that was printed, and only when nobody else was writing it, is
// deleted.
#pragma once

#include "job/print_job.h"

// Opens job->report_name for reading and holding into job->report_file and sets
// job->report_held. False when it cannot be held; then nothing is open, and job->keep_cause
// says why the report must be kept if the caller prints it all the same (a writer has it
// open, or writers cannot be kept out here).
bool HoldReport(PrintJob *job);

// Deletes the held report through its handle and closes the handle. False when it was not
// deleted; `cause` (of `size` bytes) then says why in words.
bool DeleteHeldReport(PrintJob *job, char *cause, int size);

// Closes the held report's handle, if any, without deleting it.
void ReleaseHeldReport(PrintJob *job);

// Records why the report must be kept; a later cause replaces an earlier one, since what
// went wrong while printing says more than what was seen at the open.
void NoteKeepCause(PrintJob *job, const char *cause);
