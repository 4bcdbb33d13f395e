// The debug log.
#pragma once

#include <cstdio>

const int LOG_UNDECIDED = 0;
const int LOG_ON = 1;
const int LOG_OFF = 2;

extern int log_state;
extern FILE *log_file;

// A printf-style message to the debug log, when one is enabled.
void DebugPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// As DebugPrintf, for a message that echoes a report's bytes. On Windows the log is UTF-8, and
// the bytes are converted from the report's code page: the OEM code page when `oem` (a report
// translated from OEM to ANSI), else the ANSI code page. Elsewhere the bytes go as they are.
void DebugPrintfReport(bool oem, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The `log` option: opens `path` as the new log (see the option parser).
void OpenDebugLog(const char *path);
// True when `path` is the file the debug log writes to (a report must never be read from it).
bool DebugLogIsFile(const char *path);
