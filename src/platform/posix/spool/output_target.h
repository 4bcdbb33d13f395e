// Where a file printer puts a document: the file named by the document's lpszOutput, else the
// printer's port (a directory, a file, or "|command"), else beside the report.
#pragma once

#include <cstddef>

#include "spool/printer_registry.h"

// Writes the target into `out` and sets *pipe when it is a command. A document named
// "reports/r.txt" gives "reports/r<ext>" beside it, or "<dir>/r<ext>" for a directory port:
// such a name the program made is only a first choice, and *numbered_at says where its
// extension begins so that the sink can take the next free name ("r-2<ext>") instead of
// replacing any file. A fixed target (lpszOutput, a file port) has SINK_FIXED_NAME there.
// False when the result does not fit in `size`.
bool output_target(const PrinterInfo *printer, const char *doc_name, const char *output,
                   const char *ext, char *out, size_t size, bool *pipe, size_t *numbered_at);
