// Where a printed document's bytes go: a file (written into a file without a name beside it,
// or under a temporary name that says which process made it, and moved into place only when
// the document is complete), a command (given the finished document from a private file
// without a name: it is started only once the document is whole), or a CUPS job. A
// cancelled document, even one whose process is killed, leaves nothing behind.
#pragma once

#include <cstddef>
#include <sys/types.h>

#include "cups/cups_client.h"
#include "win32_types.h"

enum SinkKind { SINK_NONE = 0, SINK_FILE, SINK_PIPE, SINK_CUPS };

// Bytes for a file or a command are gathered up to this many before they are written, so a
// document costs few write(2) calls (a CUPS job buffers in libcups).
const size_t SINK_BUFFER_SIZE = 65536;

struct OutputSink {
    SinkKind kind;
    int fd;              // file or pipe
    pid_t child;         // the command of a pipe, once started
    bool unnamed;        // the file has no name yet (O_TMPFILE); temp_path is where it gets one
    char command[4096];  // the command of a pipe, started at the commit
    // Asked every tenth of a second while the command runs; false stops it (the user
    // cancelled). Set after the open; null: the command is waited for to its end.
    bool (*keep_waiting)(void *context);
    void *wait_context;
    CupsJob *job;  // a CUPS job
    char temp_path[4096];
    char final_path[4096];   // the target; for a numbered target, the first choice
    char placed_path[4096];  // where the last completed file document stands; "" else
    size_t numbered_at;      // where a numbered target's extension begins; SINK_FIXED_NAME else
    bool waits;       // a pipe or device: writes wait in poll(2), where a signal can end them
    int error;        // errno of the first failed write, 0 while all went well
    size_t buffered;  // bytes of `buffer` not yet written (file and pipe)
    unsigned char buffer[SINK_BUFFER_SIZE];
};

// `numbered_at` of a target that is replaced when it exists (a fixed file port).
const size_t SINK_FIXED_NAME = (size_t)-1;

// Opens a temporary file beside `path` with the permission bits `mode`, or `path` itself when
// it is a device or a named pipe; a named pipe that nobody reads fails like a missing file
// rather than waiting for a reader. A target with `numbered_at` set (where its extension
// begins) never replaces a file: the commit takes the next free numbered name
// (output_names.h). False with a Win32 code in *error.
bool sink_open_file(OutputSink *sink, const char *path, size_t numbered_at, mode_t mode,
                    DWORD *error);
// Opens a private file without a name for the document of `command`. The commit starts the
// command with /bin/sh -c, the whole document as its standard input, in a process group of
// its own, and waits for it; a termination signal during that wait stops the group.
// A command longer than the sink holds is refused whole (ERROR_FILENAME_EXCED_RANGE).
bool sink_open_pipe(OutputSink *sink, const char *command, DWORD *error);
// Starts a CUPS job on `queue` whose document is sent as `format`.
bool sink_open_cups(OutputSink *sink, const char *queue, const char *title,
                    const CupsJobOptions *options, CupsDocFormat format, DWORD *error);

// Sends bytes; for a file or a command they may wait in the sink's buffer until the next
// flush. False once any write failed (the first failure's errno stays in sink->error): a
// failure of buffered bytes shows at the flush or commit that writes them.
bool sink_write(OutputSink *sink, const void *bytes, size_t count);

// Hands what was written so far on at once: a finished page reaches the CUPS scheduler
// without waiting for the connection's buffer to fill, and the buffered bytes of a command, a
// device or a named pipe are written (those of a temporary file wait for a full buffer or
// the commit: nobody reads it before). False once any write failed.
bool sink_flush(OutputSink *sink);

// The spooler code for a failed write's errno: SP_OUTOFDISK when the disk (or the file size
// limit) is full, else SP_ERROR.
int sink_spooler_code(int e);

// Completes the document: moves the file into place (and names it in the debug log), runs
// the command on it and waits (SP_APPABORT when keep_waiting stopped it), or closes the CUPS
// job. A termination signal caught before it discards the
// document instead, and one caught at any time while the sink was open ends the process once
// the sink is closed. Result: 0, or SP_OUTOFDISK when the disk was full, else SP_ERROR. The
// sink is closed in every case, and a failed file is removed.
int sink_commit(OutputSink *sink);

// Abandons the document: removes the temporary file, stops the command, cancels the CUPS job.
// Then, when a termination signal is pending, ends the process (see core/termination.h).
void sink_discard(OutputSink *sink);
