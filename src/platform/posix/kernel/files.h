// Report files behind the old-style HFILE calls _lopen, _lread and _lclose.
//
// Each open file keeps a read buffer inside the layer, so that the line reader, which asks
// for one byte per _lread, costs one system call per buffer and not one per byte.
#pragma once

#include <cstddef>

// Bytes the layer reads from the file at a time.
const size_t FILE_READ_BUFFER_SIZE = 65536;

// How many times any open file has asked the system for more bytes since the process began
// (for tests that check the buffer really spares the per-byte system call).
long files_refill_count();

// Opens `path` for the _lopen `mode` (OF_READ, OF_WRITE, OF_READWRITE) and refuses a directory
// the way Windows does (access denied). A read open does not wait: a named pipe without a
// writer would otherwise hold the run until somebody writes, so it opens at once and reads as
// an empty file (the descriptor is switched back to blocking reads, so a pipe that has a
// writer is read whole). Result: the descriptor, or -1 with the last error set.
int open_regular(const char *path, int mode);

// Takes over the open descriptor `fd` as a file handle that _lread and _lclose accept (CreateFileA
// opens its files so). `path`, when given, is remembered for a deletion through the handle, which
// `deletable` allows. Result: the handle, or 0 with the last error set and `fd` closed.
int file_adopt(int fd, const char *path, bool readable, bool deletable);
// The descriptor of a live file handle, or -1.
int file_descriptor(int handle);
// The name a file handle opened with DELETE access was opened by; nullptr for any other handle.
const char *file_deletable_path(int handle);
