// Streams for the configuration files and the debug log that never wait on a named pipe or a
// device: opening a pipe waits for its other end, and reading a device may never end.
#pragma once

#include <cstdio>

// Opens `path` for reading as bytes when it is a regular file. Anything else (a named pipe, a
// device, a folder) is refused without waiting on it: null with *not_regular set. Null with
// *not_regular clear when the file cannot be opened at all.
FILE *OpenRegularFile(const char *path, bool *not_regular);

// Opens `path` for writing text, as fopen(path, "w") does, except that a named pipe with no
// reader fails at once (like a missing file) instead of waiting for one. A pipe or device
// with a reader is written as usual. Null when it cannot be opened.
FILE *OpenOutputFile(const char *path);

// True when a line can be written to `stream` now or within `wait_ms` milliseconds: a pipe
// whose reader stopped reading has no room. Files and devices always have room.
bool StreamHasRoom(FILE *stream, int wait_ms);
