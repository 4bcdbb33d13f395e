// "Print to file" in the print dialog: the document goes to a file the user names, not to
// the printer.
#pragma once

#include "job/print_job.h"

// Size of the output file name buffer, terminator included (the system's path limit).
const int PRINT_FILE_NAME_SIZE = 260;

// True when the print dialog's flags say "Print to file" was ticked. Always false where the
// print dialog has no such box.
bool PrintToFileChosen(DWORD dialog_flags);

// Asks for the output file with the common Save dialog: it starts in the report's folder on
// the report's name with the printer's extension (".ps" for a PostScript printer `dc`, else
// ".prn") and asks before it replaces a file. Fills `output` (PRINT_FILE_NAME_SIZE bytes)
// and returns true when the user chose a name; false when the user cancelled (then nothing
// is to be printed) or the dialog failed.
bool AskPrintFile(const PrintJob *job, HDC dc, char *output);
