/* An LD_PRELOAD library that makes reads of one file fail in the middle, as a failing disk
 * would: read(2) of the file named by EIO_FILE (its absolute path) hands out the first
 * EIO_AFTER bytes, then fails every call with EIO. Every other read is left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long delivered = 0;

/* True when the descriptor is the file the environment names. */
static int is_target(int fd) {
    const char *target = getenv("EIO_FILE");
    char link[64], path[PATH_MAX];
    if (!target) return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = 0;
    return strcmp(path, target) == 0;
}

ssize_t read(int fd, void *buffer, size_t count) {
    static ssize_t (*real_read)(int, void *, size_t);
    if (!real_read) real_read = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    if (!is_target(fd)) return real_read(fd, buffer, count);
    const char *after_text = getenv("EIO_AFTER");
    long after = after_text ? atol(after_text) : 0;
    if (delivered >= after) {
        errno = EIO;
        return -1;
    }
    if (count > (size_t)(after - delivered)) count = (size_t)(after - delivered);
    ssize_t got = real_read(fd, buffer, count);
    if (got > 0) delivered += got;
    return got;
}
