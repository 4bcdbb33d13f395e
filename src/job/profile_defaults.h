// The program's own defaults from the `[pellmark]` section of the profile (win.ini on
// Windows), read once at start; options given later override them.
#pragma once

#include "job/print_job.h"

// Applies `pitch=` (a size in points, or fit) and `format=` (text, pcl, escp, auto) from the
// profile to the job. A missing key leaves the job's setting as it is.
void ApplyProfileDefaults(PrintJob *job);
