// Reports printed with SCRATCH are deleted only once the spooler says their job printed. A
// print server may still refuse or abort a job it accepted; the report must outlive that.
// Jobs still in the queue when their report is done are noted, and the run waits for all of
// them together at its end, so the waits overlap.
#pragma once

#include "job/print_job.h"

// How a deferred report is disposed of once its job printed: the report and its
// configuration file ("" when none).
typedef void (*ReportRemover)(const char *report, const char *config);

// Asks the spooler about the job of the report just printed (job->spool_job on
// job->spool_printer). Result: true when the job is still in the queue (or the spooler
// cannot say): the report is noted and the caller must not delete it now. False when the
// job printed or left the queue, or the report has no spooler job: the caller deletes it.
bool DeferUntilPrinted(const PrintJob *job);

// Waits for the noted jobs, at most `[pellmark] cups_wait` seconds (60 by default; 0 does not
// wait) in all, showing the progress dialog unless the run has no windows. A report whose
// job printed goes to `remove`; every other is kept, and the debug log and stderr say the
// job, its state and the spooler's reasons. Cancel in the dialog ends the wait (the rest
// are kept).
void FinishDeferredReports(const PrintJob *job, ReportRemover remove);
