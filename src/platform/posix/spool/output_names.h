// Names of the files that file printers write: the next free name for a document named after
// its report, the short temporary name it is written under, and placing the finished file
// without ever replacing another.
#pragma once

#include <cstddef>
#include <sys/types.h>

// How many numbered names ("r-2.pdf" … "r-9999.pdf") are tried before a document gives up.
const int OUTPUT_NAME_TRIES = 9999;

// The n-th choice for a document whose first choice is `first`, with its extension beginning
// at byte `ext_at`: n = 1 is `first` itself, n >= 2 puts "-n" before the extension
// ("out/r.pdf" gives "out/r-2.pdf"). The part before the extension is shortened (never inside
// a UTF-8 character) when the file name would outgrow the folder's name limit. False when the
// result does not fit in `size`.
bool output_numbered_name(const char *first, size_t ext_at, int n, char *out, size_t size);

// Writes the temporary name for a document bound for `path` into `out`: a short mkstemp
// pattern in the same folder (".pellmark-<pid>-XXXXXX"), so that a target whose own name is
// at the folder's limit still gets one, and a later run can tell that the process that left
// it is gone. False when it does not fit.
bool output_temp_pattern(const char *path, char *out, size_t size);

// Moves the finished file `temp` to `path` only when no file of that name exists, atomically:
// nothing that appears under `path` meanwhile is ever replaced. Result 0, or the errno
// (EEXIST when the name is taken).
int output_place_new(const char *temp, const char *path);

// Moves `temp` to the first free numbered name of `first` (see above) and writes that name
// into `chosen`. Result 0, or the errno of the failure (EEXIST when every try was taken).
int output_place_numbered(const char *temp, const char *first, size_t ext_at, char *chosen,
                          size_t size);

// The permission bits for a new document of the report `doc_name`: the report's own read and
// write bits (so a private report never gives a readable document), less the umask; a
// document whose report cannot be examined gets 0666 less the umask.
mode_t output_file_mode(const char *doc_name);
