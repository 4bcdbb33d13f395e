// The one line that tells the user what became of a report (see job/report_outcome.h): why
// it was not printed, or where it went.
#pragma once

#include "job/print_job.h"

// The report could not be opened; `error` is the system's code. A missing report whose
// argument looks like an lp or lpr habit, or names a printer, gets the Pellmark way of
// saying it: "office: no such report (to choose a printer: -printer_id=office)".
void SayOpenFailed(const PrintJob *job, DWORD error);
// The report is not printed, and why: "r.txt: not printed: WHY".
void SayNotPrinted(const PrintJob *job, const char *why);
// The job's printer cannot be found or opened, which ends the run: the report is not
// printed, and neither is any named after it.
void SayPrinterMissing(const PrintJob *job);
// The user cancelled the report: nothing of it is printed.
void SayCancelled(const PrintJob *job);
// The report was printed whole: "r.txt: 3 pages to /home/u/r.pdf". Not said on stderr when
// the profile's [pellmark] quiet=1 asks for silence; the debug log still has it.
void SayPrinted(const PrintJob *job, int pages, const char *where);

// True when the profile's [pellmark] section says quiet=1 (also yes, true or on): printed
// reports are not announced on stderr. Read once per run.
bool QuietProfile();
