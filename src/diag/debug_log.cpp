// The debug log: one text file without levels, decided lazily at the first message.
#include "diag/debug_log.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "diag/disk_files.h"
#include "diag/file_names.h"
#include "diag/file_streams.h"

int log_state = LOG_UNDECIDED;
FILE *log_file = nullptr;

// The name the open log was opened by, for DebugLogIsFile; empty when it did not fit (a name
// beyond the platform's path limit) or no log is open.
static char log_path[4096];

// Remembers the name of the log just opened; a name that does not fit is not kept.
static void KeepLogPath(const char *path) {
    size_t length = strlen(path);
    if (length >= sizeof log_path) length = 0;
    memcpy(log_path, path, length);
    log_path[length] = 0;
}

// Opens `path` as the log unless it names a device (writing to "COM1" or "CON" may wait for
// ever); a refused name is said on stderr, as no log is open to say it.
static FILE *OpenLogFile(const char *path) {
    if (NamesDevice(path)) {
        SayDeviceRefused("debug log", path, false);
        return nullptr;
    }
    return OpenOutputFile(path);
}

// Opens the log at the first message, from PELLMARK_DEBUG. Any failure (unset, empty, the
// file cannot be created) switches the log off for good, silently: printing must not depend
// on the log. The environment is read at most once per process.
static void DecideDebugLog() {
    const char *path = getenv("PELLMARK_DEBUG");
    FILE *stream = (path && *path) ? OpenLogFile(path) : nullptr;
    if (stream) {
        log_file = stream;
        log_state = LOG_ON;
        KeepLogPath(path);
    } else {
        log_state = LOG_OFF;
    }
}

// Writes one printf-style message to the log when it is on. Flushed at once so that the file
// on disk is complete up to the last message even if the process ends abruptly. Write errors
// are ignored.
// A log whose reader stopped reading (a named pipe) never holds the run: a line waits at
// most a second for room, and once one has waited in vain the next lines are dropped at once
// until the reader takes again. Dropped lines are counted, and the count is told in the log
// when it flows again.
static bool log_stalled = false;
static long log_dropped = 0;

// Writes the message to the open log. On Windows the log is UTF-8 text whatever the ANSI code
// page, so that names in any characters read the same in one file: the message is formatted
// first and converted (a message too long for the buffer is formatted again in one of its
// size; one that cannot be had is written as it is).
static void WriteLogMessage(bool oem, const char *format, va_list arguments) {
#if defined(_WIN32)
    char line[1024];
    va_list again;
    va_copy(again, arguments);
    int length = vsnprintf(line, sizeof line, format, arguments);
    char *text = line;
    if (length >= (int)sizeof line) {
        text = (char *)malloc((size_t)length + 1);
        if (text) vsnprintf(text, (size_t)length + 1, format, again);
    }
    va_end(again);
    if (length < 0 || !text) {
        if (length >= 0) fputs(line, log_file);  // cut at the buffer's end, but written
        return;
    }
    fputs(LogTextUtf8(text, oem).c_str(), log_file);
    if (text != line) free(text);
#else
    (void)oem;
    vfprintf(log_file, format, arguments);
#endif
}

// Writes one message to the log when it is on, its bytes in the ANSI code page or, when
// `oem`, the OEM code page.
static void LogMessage(bool oem, const char *format, va_list arguments) {
    if (log_state == LOG_UNDECIDED) DecideDebugLog();
    if (log_state != LOG_ON) return;
    if (!StreamHasRoom(log_file, log_stalled ? 0 : 1000)) {
        log_stalled = true;
        log_dropped++;
        return;
    }
    if (log_stalled) {
        log_stalled = false;
        fprintf(log_file, "(%ld log lines dropped: the log was not read)\n", log_dropped);
    }
    WriteLogMessage(oem, format, arguments);
    fflush(log_file);
    clearerr(log_file);  // a pipe that filled up meanwhile loses the rest of this line only
}

void DebugPrintf(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogMessage(false, format, arguments);
    va_end(arguments);
}

void DebugPrintfReport(bool oem, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogMessage(oem, format, arguments);
    va_end(arguments);
}

// The `log` option. A file that opens becomes the log whatever the state was; the stream of
// an earlier log receives nothing more and is closed, so a run that names a log per report
// does not run out of file handles. A file that does not open changes nothing: an undecided
// log stays undecided, an active log stays in use (so no message is ever written to a stream
// that is not open), a log that is off stays off.
void OpenDebugLog(const char *path) {
    FILE *stream = OpenLogFile(path);
    if (!stream) return;
    if (log_file) fclose(log_file);
    log_file = stream;
    log_state = LOG_ON;
    KeepLogPath(path);
}

// Decides the log first (as the first message would), so that a log named by the environment
// is known before a report is opened. True when `path` is the open log's file, also when
// spelled differently or reached through a link.
bool DebugLogIsFile(const char *path) {
    if (log_state == LOG_UNDECIDED) DecideDebugLog();
    if (log_state != LOG_ON || !log_path[0]) return false;
    std::error_code error;
    return std::filesystem::equivalent(FileNamePath(path), FileNamePath(log_path), error);
}
