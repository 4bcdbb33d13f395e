// Destinations of printed documents: see output_sink.h.
#include "spool/output_sink.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "diag/debug_log.h"
#include "core/termination.h"
#include "kernel/errors.h"
#include "spool/output_names.h"

namespace {

DWORD win32_of_errno(int e) {
    switch (e) {
        case ENOENT:
        case ENXIO:  // a named pipe with no reader
            return ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_WRITE_FAULT;
    }
}

void reset(OutputSink *sink) {
    sink->kind = SINK_NONE;
    sink->fd = -1;
    sink->child = 0;
    sink->job = nullptr;
    sink->temp_path[0] = 0;
    sink->final_path[0] = 0;
    sink->numbered_at = SINK_FIXED_NAME;
    sink->buffered = 0;
    sink->waits = false;
    sink->unnamed = false;
    sink->command[0] = 0;
    sink->keep_waiting = nullptr;
    sink->wait_context = nullptr;
}

// Counts an output for the termination handler before anything of it exists.
void opening(OutputSink *sink) {
    reset(sink);
    sink->placed_path[0] = 0;
    termination_output_opened();
}

// The end of an open that failed: nothing is left, so a pending signal ends the run now.
bool open_failed() {
    termination_output_closed();
    termination_finish();
    return false;
}

// Waits until the descriptor takes bytes or a termination signal arrives. False for the
// signal (or a failing poll), with sink->error set.
bool wait_writable(OutputSink *sink) {
    struct pollfd fds[2] = {{sink->fd, POLLOUT, 0}, {termination_fd(), POLLIN, 0}};
    while (!termination_pending()) {
        int n = poll(fds, termination_fd() >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (fds[0].revents) return true;  // writable, or an error the write will report
    }
    sink->error = termination_pending() ? ECANCELED : errno;
    return false;
}

// Writes all of `count` bytes to the descriptor; false with sink->error set when it fails.
bool write_all(OutputSink *sink, const void *bytes, size_t count) {
    const char *p = (const char *)bytes;
    while (count > 0) {
        if (termination_pending()) {
            sink->error = ECANCELED;
            return false;
        }
        ssize_t w = write(sink->fd, p, count);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN && sink->waits) {
            if (!wait_writable(sink)) return false;
            continue;
        }
        if (w <= 0) {
            sink->error = w < 0 ? errno : EIO;
            return false;
        }
        p += w;
        count -= (size_t)w;
    }
    return true;
}

// Writes the buffered bytes of a file or a command.
bool drain(OutputSink *sink) {
    size_t n = sink->buffered;
    sink->buffered = 0;
    return sink->error == 0 && (n == 0 || write_all(sink, sink->buffer, n));
}

// Waits for the command of a pipe; true when it ended with status 0.
bool wait_child(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Moves the finished temporary file into place: a fixed target is replaced, a numbered one
// takes the first free name, which then stands in final_path. Result 0 or the errno.
int place(OutputSink *sink) {
    if (sink->numbered_at == SINK_FIXED_NAME)
        return rename(sink->temp_path, sink->final_path) == 0 ? 0 : errno;
    char first[sizeof sink->final_path];
    memcpy(first, sink->final_path, sizeof first);
    return output_place_numbered(sink->temp_path, first, sink->numbered_at, sink->final_path,
                                 sizeof sink->final_path);
}

// Stops the command's process group: SIGTERM first, then, for a command that has not ended
// after a grace of about two seconds, SIGKILL, so a command that ignores SIGTERM cannot hold
// the run. The command never sees the end of its input as a finished document.
void stop_child(pid_t child) {
    kill(-child, SIGTERM);
    kill(child, SIGTERM);  // in case the group could not be made
    for (int i = 0; i < 200; i++) {
        int status;
        pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child || (r < 0 && errno != EINTR)) return;
        usleep(10000);
    }
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    wait_child(child);
}

// Makes a descriptor non-blocking so that its writes can wait in poll(2) instead.
void set_waits(OutputSink *sink) {
    int flags = fcntl(sink->fd, F_GETFL);
    if (flags != -1) fcntl(sink->fd, F_SETFL, flags | O_NONBLOCK);
    sink->waits = true;
}

// The folder part of `path` ("." when it has none) into `out`. False when it does not fit.
bool folder_of(const char *path, char *out, size_t size) {
    const char *slash = strrchr(path, '/');
    int n = slash ? snprintf(out, size, "%.*s", (int)(slash - path) + 1, path)
                  : snprintf(out, size, ".");
    return n >= 0 && (size_t)n < size;
}

// A file without a name in `folder` (O_TMPFILE): it vanishes with the process however that
// ends. -1 where the file system has no such files (or on any other failure).
int open_unnamed(const char *folder, mode_t mode, int access) {
    return open(folder, O_TMPFILE | access | O_CLOEXEC, mode);
}

// Six letters that make a temporary name unlikely to be taken.
void fill_random(char *x) {
    static unsigned long state = 0;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state ^= (unsigned long)now.tv_nsec ^ ((unsigned long)getpid() << 16);
    for (int i = 0; i < 6; i++) {
        state = state * 6364136223846793005UL + 1442695040888963407UL;
        x[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[(state >> 33) % 36];
    }
}

// Gives the unnamed file of `sink` its temporary name (the pattern in temp_path, its Xs
// filled in) with linkat, which never replaces a name. Result 0 or the errno.
int give_name(OutputSink *sink) {
    char from[64];
    snprintf(from, sizeof from, "/proc/self/fd/%d", sink->fd);
    size_t length = strlen(sink->temp_path);
    for (int tries = 0; tries < 100; tries++) {
        fill_random(sink->temp_path + length - 6);
        if (linkat(AT_FDCWD, from, AT_FDCWD, sink->temp_path, AT_SYMLINK_FOLLOW) == 0) {
            sink->unnamed = false;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// True for a name that output_temp_pattern makes: ".pellmark-<pid>-" and six characters.
// *pid receives the process id.
bool temp_name_pid(const char *name, long *pid) {
    const char prefix[] = ".pellmark-";
    if (strncmp(name, prefix, sizeof prefix - 1) != 0) return false;
    const char *p = name + sizeof prefix - 1;
    char *end;
    long value = strtol(p, &end, 10);
    if (end == p || *end != '-' || strlen(end + 1) != 6 || value <= 0) return false;
    *pid = value;
    return true;
}

// Removes the temporary files that runs which are gone (killed before they could) left in
// the folder of `path`. Only regular files named by the pattern, of processes that no longer
// exist here, and untouched for STALE_SECONDS are removed: another user's process that still
// runs keeps its files, and so does a run on another machine sharing the folder (its process
// ids mean nothing here), while its document is still being written.
const time_t STALE_SECONDS = 600;

void remove_stale_temps(const char *path) {
    char folder[4096];
    if (!folder_of(path, folder, sizeof folder)) return;
    DIR *dir = opendir(folder);
    if (!dir) return;
    int dir_fd = dirfd(dir);
    while (struct dirent *entry = readdir(dir)) {
        long pid;
        if (!temp_name_pid(entry->d_name, &pid) || pid == (long)getpid()) continue;
        if (kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;  // still there, or unknown
        struct stat info;
        if (fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || time(nullptr) - info.st_mtime < STALE_SECONDS)
            continue;
        if (unlinkat(dir_fd, entry->d_name, 0) == 0)
            DebugPrintf("Removed %s%s, left by process %ld, which is gone\n", folder, entry->d_name,
                        pid);
    }
    closedir(dir);
}

// The private file a command's document is gathered in: without a name in the temporary
// folder, or, where it cannot have none, one whose name is removed at once. -1 with errno.
int open_private(mode_t mode) {
    const char *folder = getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    int fd = open_unnamed(folder, mode, O_RDWR);
    if (fd >= 0) return fd;
    char name[4096];
    int n = snprintf(name, sizeof name, "%s/.pellmark-%ld-XXXXXX", folder, (long)getpid());
    if (n < 0 || (size_t)n >= sizeof name) {
        errno = ENAMETOOLONG;
        return -1;
    }
    fd = mkstemp(name);
    if (fd < 0) return -1;
    unlink(name);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// Starts the command of `sink` on its whole document and waits for it. A termination signal
// during the wait, or keep_waiting saying stop (the user cancelled), stops the command's
// process group (see stop_child) at once: the command did not finish. Result: 0 when it
// ended with status 0, SP_APPABORT when it was stopped for a cancel, else SP_ERROR.
int run_command(OutputSink *sink) {
    if (lseek(sink->fd, 0, SEEK_SET) != 0) return SP_ERROR;
    pid_t child = fork();
    if (child < 0) return SP_ERROR;
    if (child == 0) {
        // The command starts with the usual dispositions: our handlers (they would wake the
        // parent's termination pipe until exec) and our ignored SIGPIPE are not its own.
        const int own[] = {SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGIO};
        for (int sig : own) signal(sig, SIG_DFL);
        setpgid(0, 0);
        dup2(sink->fd, 0);
        execl("/bin/sh", "sh", "-c", sink->command, (char *)nullptr);
        _exit(127);
    }
    setpgid(child, child);  // also here, so the group exists before any signal is sent to it
    sink->child = child;
    int result = SP_ERROR;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) result = 0;
            break;
        }
        if (r < 0 && errno != EINTR) break;
        bool ending = termination_pending() != 0;
        if (ending || (sink->keep_waiting && !sink->keep_waiting(sink->wait_context))) {
            DebugPrintf("Stopping the printer command: %s\n",
                        ending ? "the run is ending" : "the document was cancelled");
            stop_child(child);
            if (!ending) result = SP_APPABORT;
            break;
        }
        struct pollfd signal_fd = {termination_fd(), POLLIN, 0};
        poll(&signal_fd, termination_fd() >= 0 ? 1 : 0, 100);
    }
    sink->child = 0;
    return result;
}

}  // namespace

bool sink_open_file(OutputSink *sink, const char *path, size_t numbered_at, mode_t mode,
                    DWORD *error) {
    opening(sink);
    if (!output_temp_pattern(path, sink->temp_path, sizeof sink->temp_path) ||
        strlen(path) >= sizeof sink->final_path) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return open_failed();
    }
    snprintf(sink->final_path, sizeof sink->final_path, "%s", path);
    sink->numbered_at = numbered_at;
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        // A device or a named pipe (a line printer's port) takes the bytes as they come. The
        // open does not wait for a reader: a pipe nobody reads fails at once (ENXIO).
        sink->temp_path[0] = 0;
        sink->fd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (sink->fd < 0) {
            *error = win32_of_errno(errno);
            return open_failed();
        }
        set_waits(sink);
        sink->kind = SINK_FILE;
        sink->error = 0;
        return true;
    }
    remove_stale_temps(path);
    char folder[4096];
    int fd = folder_of(path, folder, sizeof folder) ? open_unnamed(folder, mode, O_WRONLY) : -1;
    sink->unnamed = fd >= 0;
    if (fd < 0) fd = mkstemp(sink->temp_path);
    if (fd < 0) {
        *error = win32_of_errno(errno);
        return open_failed();
    }
    // mkstemp makes the file private; the finished document gets the bits it was given.
    fchmod(fd, mode);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    sink->fd = fd;
    sink->kind = SINK_FILE;
    sink->error = 0;
    return true;
}

bool sink_open_pipe(OutputSink *sink, const char *command, DWORD *error) {
    opening(sink);
    int n = snprintf(sink->command, sizeof sink->command, "%s", command);
    if (n < 0 || (size_t)n >= sizeof sink->command) {
        sink->command[0] = 0;
        *error = ERROR_FILENAME_EXCED_RANGE;
        return open_failed();
    }
    // A command that exits early must turn writes into errors, not kill the program.
    signal(SIGPIPE, SIG_IGN);
    sink->fd = open_private(0600);
    if (sink->fd < 0) {
        *error = win32_of_errno(errno);
        return open_failed();
    }
    sink->kind = SINK_PIPE;
    sink->error = 0;
    return true;
}

bool sink_open_cups(OutputSink *sink, const char *queue, const char *title,
                    const CupsJobOptions *options, CupsDocFormat format, DWORD *error) {
    opening(sink);
    DWORD e = 0;
    sink->job = cups_job_start(queue, title, options, format, &e);
    if (!sink->job) {
        *error = e ? e : ERROR_INVALID_PRINTER_NAME;
        return open_failed();
    }
    sink->kind = SINK_CUPS;
    sink->error = 0;
    return true;
}

// A file that reached the size limit (EFBIG) is out of room as much as a full disk is.
int sink_spooler_code(int e) {
    return (e == ENOSPC || e == EDQUOT || e == EFBIG) ? SP_OUTOFDISK : SP_ERROR;
}

bool sink_flush(OutputSink *sink) {
    if (!sink->error && termination_pending()) sink->error = ECANCELED;
    if (sink->error) return false;
    if (sink->kind == SINK_CUPS && !cups_job_flush(sink->job)) sink->error = EIO;
    // A temporary file has no reader before it is renamed into place: its bytes wait for a
    // full buffer or the commit, one write(2) per 64 KiB and not one per page.
    bool reader = sink->kind == SINK_PIPE || (sink->kind == SINK_FILE && !sink->temp_path[0]);
    if (reader) drain(sink);
    return sink->error == 0;
}

bool sink_write(OutputSink *sink, const void *bytes, size_t count) {
    if (!sink->error && termination_pending()) sink->error = ECANCELED;
    if (sink->error) return false;
    if (sink->kind == SINK_CUPS) {
        if (!cups_job_write(sink->job, bytes, count)) sink->error = EIO;
        return sink->error == 0;
    }
    if (count > SINK_BUFFER_SIZE - sink->buffered && !drain(sink)) return false;
    if (count >= SINK_BUFFER_SIZE) return write_all(sink, bytes, count);  // too big to gather
    memcpy(sink->buffer + sink->buffered, bytes, count);
    sink->buffered += count;
    return true;
}

int sink_commit(OutputSink *sink) {
    if (sink->kind != SINK_NONE && termination_pending()) {
        sink_discard(sink);  // does not return
        return SP_APPABORT;
    }
    bool counted = sink->kind != SINK_NONE;
    int result = 0;
    switch (sink->kind) {
        case SINK_FILE:
            drain(sink);
            // Data that only fails at flushing time (full disk, quota) fails here.
            if (!sink->error && sink->temp_path[0] && fsync(sink->fd) < 0) sink->error = errno;
            // A file without a name gets its temporary name while its descriptor is open.
            if (!sink->error && sink->unnamed) sink->error = give_name(sink);
            if (close(sink->fd) < 0 && !sink->error) sink->error = errno;
            if (!sink->error && sink->temp_path[0]) sink->error = place(sink);
            if (sink->error) {
                if (sink->temp_path[0] && !sink->unnamed) unlink(sink->temp_path);
                result = sink_spooler_code(sink->error);
            } else {
                DebugPrintf("Document written to %s\n", sink->final_path);
                memcpy(sink->placed_path, sink->final_path, sizeof sink->placed_path);
            }
            break;
        case SINK_PIPE:
            drain(sink);
            result = sink->error ? SP_ERROR : run_command(sink);
            close(sink->fd);
            break;
        case SINK_CUPS:
            if (sink->error) {
                cups_job_cancel(sink->job);
                result = SP_ERROR;
            } else {
                result = cups_job_finish(sink->job);
                // The program learns why from the last error, with the scheduler's words.
                if (result < 0)
                    set_last_error_reason(cups_last_error() ? cups_last_error() : ERROR_GEN_FAILURE,
                                          cups_last_reason());
            }
            break;
        case SINK_NONE:
            break;
    }
    reset(sink);
    if (counted) termination_output_closed();
    termination_finish();
    return result;
}

void sink_discard(OutputSink *sink) {
    bool counted = sink->kind != SINK_NONE;
    switch (sink->kind) {
        case SINK_FILE:
            close(sink->fd);
            // A device keeps what it got; a file without a name goes with its descriptor.
            if (sink->temp_path[0] && !sink->unnamed) unlink(sink->temp_path);
            break;
        case SINK_PIPE:
            // The command has not started (it starts only on a whole document), or is being
            // waited for: then it is stopped.
            if (sink->child > 0) stop_child(sink->child);
            close(sink->fd);
            break;
        case SINK_CUPS:
            cups_job_cancel(sink->job);
            break;
        case SINK_NONE:
            break;
    }
    reset(sink);
    if (counted) termination_output_closed();
    termination_finish();
}
