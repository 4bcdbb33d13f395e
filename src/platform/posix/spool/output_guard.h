// The files no document may be written over, whatever a printer's port says.
#pragma once

// True when `path` names (also through a link) a file the run cannot lose: any regular file
// the process has open (the report being printed, the debug log, the call trace) or the
// configuration file the job names. A document bound there fails instead.
bool output_is_protected(const char *path);
