// _lopen, _lread and _lclose over POSIX file descriptors: see files.h.
#include "files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../core/handles.h"
#include "../core/termination.h"
#include "../core/trace.h"
#include "../win32_api.h"
#include "errors.h"

namespace {

// One open file: the descriptor and the bytes read ahead but not yet handed out.
struct OpenFile {
    int fd;
    bool readable;
    bool waits;      // a pipe or device: a read may wait, and a termination signal ends it
    bool deletable;  // opened by CreateFileA with DELETE access
    char *path;      // the name it was opened by (CreateFileA only), else nullptr
    size_t next;     // first byte of `buffer` not yet delivered
    size_t filled;   // bytes of `buffer` that hold file data
    unsigned char buffer[FILE_READ_BUFFER_SIZE];
};

long refills = 0;

// The file whose bytes the read window shows (see file_window.h); nullptr when none.
OpenFile *window_file = nullptr;

// The open(2) flags for an _lopen mode. The OF_SHARE_* bits ask for Windows file sharing,
// which POSIX files do not enforce; they are accepted and ignored.
int open_flags(int mode) {
    int access = mode & 3;
    int flags = O_CLOEXEC | O_NOCTTY;
    if (access == OF_WRITE) return flags | O_WRONLY;
    if (access == OF_READWRITE) return flags | O_RDWR;
    return flags | O_RDONLY;
}

// For a file whose reads may wait (its descriptor is non-blocking): waits until it has bytes
// or a termination signal arrives. False for the signal, with the last error set (the run is
// about to end).
bool wait_readable(OpenFile *file) {
    struct pollfd fds[2] = {{file->fd, POLLIN, 0}, {termination_fd(), POLLIN, 0}};
    while (!termination_pending()) {
        int n = poll(fds, termination_fd() >= 0 ? 2 : 1, -1);
        if (n < 0 && errno != EINTR) return true;  // the read reports what is wrong
        if (n > 0 && fds[0].revents) return true;
    }
    set_last_error(ERROR_CANCELLED);
    return false;
}

// Refills the buffer of `file`. Result: bytes now available (0 at the end of the file), or
// -1 on a read error with the last error set.
long refill(OpenFile *file) {
    refills++;
    ssize_t got;
    while ((got = read(file->fd, file->buffer, sizeof file->buffer)) < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN || !file->waits) {
            set_last_error_from_errno();
            return -1;
        }
        if (!wait_readable(file)) return -1;  // a termination signal
    }
    file->next = 0;
    file->filled = (size_t)got;
    return got;
}

// Takes the window's position back into its file and closes the window.
void window_close() {
    if (window_file) window_file->next = (size_t)(file_window.next - window_file->buffer);
    window_file = nullptr;
    file_window = FileWindow{0, nullptr, nullptr};
}

// Shows the buffered bytes of `file` (open as `handle`) through the window.
void window_open(HFILE handle, OpenFile *file) {
    window_file = file;
    file_window = FileWindow{handle, file->buffer + file->next, file->buffer + file->filled};
}

}  // namespace

int open_regular(const char *path, int mode) {
    if ((mode & 3) == 3) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return -1;
    }
    int fd;
    do {
        fd = open(path, open_flags(mode) | ((mode & 3) == OF_READ ? O_NONBLOCK : 0));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A write open of a directory fails with EISDIR, which maps to access denied too.
        set_last_error(win32_open_error(path, errno));
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        set_last_error(ERROR_ACCESS_DENIED);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1 && (flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FileWindow file_window = {0, nullptr, nullptr};

long files_refill_count() { return refills; }

// Allocates the layer's record for `fd` (taken over: closed on failure) and its handle.
// A pipe or device is read without blocking, waiting in poll(2) instead, where a
// termination signal can end the wait; a pipe without a writer still reads as empty.
int file_adopt(int fd, const char *path, bool readable, bool deletable) {
    OpenFile *file = static_cast<OpenFile *>(calloc(1, sizeof(OpenFile)));
    char *name = path ? strdup(path) : nullptr;
    if (file == nullptr || (path && name == nullptr)) {
        close(fd);
        free(file);
        free(name);
        set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    file->fd = fd;
    file->readable = readable;
    file->deletable = deletable;
    file->path = name;
    struct stat info;
    file->waits = fstat(fd, &info) == 0 && !S_ISREG(info.st_mode);
    if (file->waits) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int handle = handle_alloc(HK_FILE, file);
    if (handle == 0) {
        close(fd);
        free(name);
        free(file);
        set_last_error(ERROR_TOO_MANY_OPEN_FILES);
    }
    return handle;
}

int file_descriptor(int handle) {
    OpenFile *file = static_cast<OpenFile *>(handle_get(handle, HK_FILE));
    return file ? file->fd : -1;
}

const char *file_deletable_path(int handle) {
    OpenFile *file = static_cast<OpenFile *>(handle_get(handle, HK_FILE));
    return file && file->deletable ? file->path : nullptr;
}

// An empty path is an ordinary missing file (ERROR_FILE_NOT_FOUND) as far as the caller can
// tell, and a null path is an invalid parameter. The call trace's own file is in use
// (ERROR_SHARING_VIOLATION).
HFILE WINAPI _lopen(LPCSTR path, int mode) {
    TraceLine t;
    trace_begin(&t, "_lopen");
    trace_str(&t, "path", path);
    trace_int(&t, "mode", mode);
    if (path == nullptr) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return (HFILE)trace_end(&t, HFILE_ERROR);
    }
    int fd = open_regular(path, mode);
    if (fd < 0) return (HFILE)trace_end(&t, HFILE_ERROR);
    if (trace_writes_to(fd)) {
        // The trace grows with every call made while it is read: it is in use, as a file
        // another program holds open for writing is on Windows.
        close(fd);
        set_last_error(ERROR_SHARING_VIOLATION);
        return (HFILE)trace_end(&t, HFILE_ERROR);
    }
    int handle = file_adopt(fd, nullptr, (mode & 3) != OF_WRITE, false);
    if (handle == 0) return (HFILE)trace_end(&t, HFILE_ERROR);
    return (HFILE)trace_end(&t, handle);
}

// Delivers up to `count` bytes, from the buffer first. Stops early only at the end of the
// file or at a read error after some bytes were delivered (the error shows on the next
// call). Not traced: the line reader calls _lread once per byte. A readable file that was read
// is left in the window, so that its next one-byte reads stay inline (a write-only file never
// has buffered bytes).
UINT file_read(HFILE handle, LPVOID buffer, UINT count) {
    window_close();
    OpenFile *file = static_cast<OpenFile *>(handle_get(handle, HK_FILE));
    if (file == nullptr) {
        set_last_error(ERROR_INVALID_HANDLE);
        return (UINT)HFILE_ERROR;
    }
    if (!file->readable) {
        set_last_error(ERROR_ACCESS_DENIED);
        return (UINT)HFILE_ERROR;
    }
    if (count > 0 && buffer == nullptr) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return (UINT)HFILE_ERROR;
    }
    unsigned char *out = static_cast<unsigned char *>(buffer);
    UINT done = 0;
    while (done < count) {
        if (file->next == file->filled) {
            long got = refill(file);
            if (got < 0) return done > 0 ? done : (UINT)HFILE_ERROR;
            if (got == 0) break;
        }
        size_t take = file->filled - file->next;
        if (take > count - done) take = count - done;
        memcpy(out + done, file->buffer + file->next, take);
        file->next += take;
        done += (UINT)take;
    }
    window_open(handle, file);
    return done;
}

// Result: 0 when the file was open, HFILE_ERROR (invalid handle) otherwise.
HFILE WINAPI _lclose(HFILE handle) {
    TraceLine t;
    trace_begin(&t, "_lclose");
    trace_int(&t, "file", handle);
    if (handle == file_window.handle) window_close();
    OpenFile *file = static_cast<OpenFile *>(handle_release(handle, HK_FILE));
    if (file == nullptr) {
        set_last_error(ERROR_INVALID_HANDLE);
        return (HFILE)trace_end(&t, HFILE_ERROR);
    }
    int result = close(file->fd);
    free(file->path);
    free(file);
    if (result != 0 && errno != EINTR) {
        set_last_error_from_errno();
        return (HFILE)trace_end(&t, HFILE_ERROR);
    }
    return (HFILE)trace_end(&t, 0);
}
