// Streams that never wait on a named pipe or a device: see file_streams.h.
#include "diag/file_streams.h"

#if defined(_WIN32)

#include <filesystem>
#include <system_error>

#include "diag/file_names.h"

// Windows has no named pipes in the file system; devices ("NUL", "COM1") are not regular.
// Files are opened by their wide names, so that a name in any characters is reached.
FILE *OpenRegularFile(const char *path, bool *not_regular) {
    std::error_code error;
    std::filesystem::path name = FileNamePath(path);
    *not_regular =
        std::filesystem::exists(name, error) && !std::filesystem::is_regular_file(name, error);
    return *not_regular ? nullptr : _wfopen(name.c_str(), L"rb");
}

FILE *OpenOutputFile(const char *path) { return _wfopen(FileNamePath(path).c_str(), L"w"); }

bool StreamHasRoom(FILE *, int) { return true; }

#else

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Switches a descriptor opened without waiting back to ordinary (blocking) transfers.
void ClearNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

FILE *OpenRegularFile(const char *path, bool *not_regular) {
    *not_regular = false;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *not_regular = true;
        close(fd);
        return nullptr;
    }
    ClearNonBlocking(fd);
    FILE *stream = fdopen(fd, "rb");
    if (!stream) close(fd);
    return stream;
}

FILE *OpenOutputFile(const char *path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;  // ENXIO: a named pipe that nobody reads
    // A named pipe stays non-blocking: its reader may stop reading, and the writer then
    // waits for room (see StreamHasRoom) rather than in a write that never returns.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) ClearNonBlocking(fd);
    FILE *stream = fdopen(fd, "w");
    if (!stream) close(fd);
    return stream;
}

// Waits at most `wait_ms` for room in a pipe; any other file always has room.
bool StreamHasRoom(FILE *stream, int wait_ms) {
    int fd = fileno(stream);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return true;
    struct pollfd out = {fd, POLLOUT, 0};
    // A signal ends the wait too (the line is dropped): it may be the one that ends the run.
    int ready = poll(&out, 1, wait_ms);
    return ready > 0 && !(out.revents & (POLLERR | POLLNVAL));
}

#endif
