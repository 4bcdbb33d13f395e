// CreateFileA, SetFileInformationByHandle and CloseHandle for a file that is read and then
// deleted through the same handle.
//
// Windows keeps writers out of a file opened without FILE_SHARE_WRITE: a writer's open fails
// while the handle is open, and the open itself fails while a writer has the file. Linux has
// no such sharing; a read lease (fcntl F_SETLEASE) is its nearest match: it is refused while
// anyone has the file open for writing, and it is broken when anyone opens the file for
// writing or truncates it. The layer gives such a writer its way at once (the lease is let go
// from the signal that tells of the break, so the writer never waits) and remembers the break:
// the deletion through the handle then fails with a sharing violation, and the file stays.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../core/handles.h"
#include "../core/trace.h"
#include "../win32_api.h"
#include "errors.h"
#include "files.h"

namespace {

// A writer opened a leased file: let it go at once. F_GETLEASE then says F_UNLCK, which is
// how the deletion learns of the break. Async-signal-safe (fcntl only, errno kept).
void on_lease_break(int, siginfo_t *info, void *) {
    int saved = errno;
    if (info && info->si_fd >= 0) fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
    errno = saved;
}

// Installs the lease-break handler once. False when it cannot be installed.
bool lease_handler_ready() {
    static int state = 0;  // 0 not tried, 1 installed, -1 failed
    if (state != 0) return state > 0;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = on_lease_break;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    state = sigaction(SIGIO, &action, nullptr) == 0 ? 1 : -1;
    return state > 0;
}

// Takes a read lease on `fd`, which stands in for keeping writers out. Result: ERROR_SUCCESS,
// ERROR_SHARING_VIOLATION when a writer has the file open now, or ERROR_NOT_SUPPORTED when no
// lease can be had here (not a regular file, another owner, a file system without leases).
DWORD take_read_lease(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return ERROR_NOT_SUPPORTED;
    if (!lease_handler_ready()) return ERROR_NOT_SUPPORTED;
    // The break signal carries the descriptor (si_fd) only when a signal is set explicitly.
    if (fcntl(fd, F_SETSIG, SIGIO) != 0) return ERROR_NOT_SUPPORTED;
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) return ERROR_SUCCESS;
    return errno == EAGAIN ? ERROR_SHARING_VIOLATION : ERROR_NOT_SUPPORTED;
}

// True when `path` names the file open as `fd` now: the same device and inode. A link is
// followed, so a link to the file names it too.
bool names_same_file(const char *path, int fd) {
    struct stat named, open_file;
    if (stat(path, &named) != 0 || fstat(fd, &open_file) != 0) return false;
    return named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

}  // namespace

// The subset: an existing file opened for reading (GENERIC_READ, with DELETE when it is to be
// deleted through the handle). Without FILE_SHARE_WRITE the file is leased (see above): a
// writer that has it open fails the open with ERROR_SHARING_VIOLATION, and a file that
// cannot be leased fails it with ERROR_NOT_SUPPORTED (the caller cannot keep writers out and
// must not rely on it). The handle is a file handle for _lread and CloseHandle; the call
// trace's file is in use, as for _lopen.
HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                          DWORD creation, DWORD, HANDLE) {
    TraceLine t;
    trace_begin(&t, "CreateFileA");
    trace_str(&t, "path", path);
    trace_int(&t, "access", (long long)access);
    trace_int(&t, "share", (long long)share);
    if (path == nullptr || creation != OPEN_EXISTING || !(access & GENERIC_READ) ||
        (access & ~(GENERIC_READ | DELETE)) != 0) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return trace_end_handle(&t, INVALID_HANDLE_VALUE);
    }
    int fd = open_regular(path, OF_READ);
    if (fd < 0) return trace_end_handle(&t, INVALID_HANDLE_VALUE);
    DWORD refused = trace_writes_to(fd) ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
    if (refused == ERROR_SUCCESS && !(share & FILE_SHARE_WRITE)) refused = take_read_lease(fd);
    if (refused != ERROR_SUCCESS) {
        close(fd);
        set_last_error(refused);
        return trace_end_handle(&t, INVALID_HANDLE_VALUE);
    }
    int handle = file_adopt(fd, path, true, (access & DELETE) != 0);
    if (handle == 0) return trace_end_handle(&t, INVALID_HANDLE_VALUE);
    return trace_end_handle(&t, handle_to<HANDLE>(handle));
}

// FileDispositionInfo only. With DeleteFile set, deletes the file now (Windows deletes it when
// the handle closes; nothing reads it in between). Fails, and the file stays, with
// ERROR_SHARING_VIOLATION when a writer opened the leased file since it was opened, and with
// ERROR_FILE_NOT_FOUND when its name no longer names the very file that is open (it was
// renamed, replaced or removed meanwhile: the file under that name is not ours to delete).
// A name that is a link is removed as a link. ERROR_ACCESS_DENIED without DELETE access.
BOOL WINAPI SetFileInformationByHandle(HANDLE object, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                       DWORD size) {
    TraceLine t;
    trace_begin(&t, "SetFileInformationByHandle");
    int handle = handle_of(object);
    trace_int(&t, "file", handle);
    trace_int(&t, "class", (long long)kind);
    int fd = file_descriptor(handle);
    if (fd < 0 || kind != FileDispositionInfo || info == nullptr ||
        size < sizeof(FILE_DISPOSITION_INFO)) {
        set_last_error(fd < 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return (BOOL)trace_end(&t, FALSE);
    }
    const char *path = file_deletable_path(handle);
    if (path == nullptr) {
        set_last_error(ERROR_ACCESS_DENIED);
        return (BOOL)trace_end(&t, FALSE);
    }
    if (!static_cast<FILE_DISPOSITION_INFO *>(info)->DeleteFile) return (BOOL)trace_end(&t, TRUE);
    int lease = fcntl(fd, F_GETLEASE);
    if (lease != F_RDLCK) {
        set_last_error(ERROR_SHARING_VIOLATION);
        return (BOOL)trace_end(&t, FALSE);
    }
    if (!names_same_file(path, fd)) {
        set_last_error(ERROR_FILE_NOT_FOUND);
        return (BOOL)trace_end(&t, FALSE);
    }
    if (unlink(path) != 0) {
        set_last_error_from_errno();
        return (BOOL)trace_end(&t, FALSE);
    }
    return (BOOL)trace_end(&t, TRUE);
}

// File handles only (the others have their own calls): closes the file, which ends its lease.
BOOL WINAPI CloseHandle(HANDLE object) {
    int handle = handle_of(object);
    if (handle_kind(handle) != HK_FILE) {
        set_last_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return _lclose((HFILE)handle) == 0;
}
