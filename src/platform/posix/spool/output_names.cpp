// Names of the files that file printers write: see output_names.h.
#include "spool/output_names.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t DEFAULT_NAME_MAX = 255;

// The longest file name the folder of `path` takes (NAME_MAX where it does not say).
size_t folder_name_max(const char *path, size_t base_at) {
    char dir[4096];
    if (base_at == 0) {
        snprintf(dir, sizeof dir, ".");
    } else {
        if (base_at >= sizeof dir) return DEFAULT_NAME_MAX;
        memcpy(dir, path, base_at);
        dir[base_at] = 0;
    }
    long limit = pathconf(dir, _PC_NAME_MAX);
    return limit > 0 ? (size_t)limit : DEFAULT_NAME_MAX;
}

// Where the file name begins in `path`: behind its last slash.
size_t base_of(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? (size_t)(slash - path) + 1 : 0;
}

// Places `temp` under `path` when that name is free, by renameat2's no-replace mode, else by
// a hard link (which also never replaces), else, on a file system that has neither, by
// claiming the name with O_EXCL and renaming over that claim.
int place_once(const char *temp, const char *path) {
    if (renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (link(temp, path) == 0) {
        unlink(temp);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    close(fd);
    return rename(temp, path) == 0 ? 0 : errno;
}

}  // namespace

bool output_numbered_name(const char *first, size_t ext_at, int n, char *out, size_t size) {
    size_t length = strlen(first);
    if (ext_at > length) ext_at = length;
    char number[16] = "";
    if (n >= 2) snprintf(number, sizeof number, "-%d", n);
    size_t base_at = base_of(first);
    size_t stem = ext_at;  // bytes of `first` kept before the number
    size_t name = length - base_at + strlen(number);
    size_t limit = folder_name_max(first, base_at);
    if (name > limit) {
        size_t excess = name - limit;
        // Keep at least one byte of the stem; a name that still does not fit fails its open.
        stem = (stem - base_at > excess) ? stem - excess : base_at + 1;
        while (stem > base_at + 1 && ((unsigned char)first[stem] & 0xC0) == 0x80) stem--;
    }
    int written = snprintf(out, size, "%.*s%s%s", (int)stem, first, number, first + ext_at);
    return written >= 0 && (size_t)written < size;
}

bool output_temp_pattern(const char *path, char *out, size_t size) {
    size_t base_at = base_of(path);
    int written =
        snprintf(out, size, "%.*s.pellmark-%ld-XXXXXX", (int)base_at, path, (long)getpid());
    return written >= 0 && (size_t)written < size;
}

int output_place_new(const char *temp, const char *path) { return place_once(temp, path); }

int output_place_numbered(const char *temp, const char *first, size_t ext_at, char *chosen,
                          size_t size) {
    for (int n = 1; n <= OUTPUT_NAME_TRIES; n++) {
        if (!output_numbered_name(first, ext_at, n, chosen, size)) return ENAMETOOLONG;
        int e = place_once(temp, chosen);
        if (e != EEXIST) return e;
    }
    return EEXIST;
}

mode_t output_file_mode(const char *doc_name) {
    mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    mode_t bits = 0666;
    if (doc_name && *doc_name && stat(doc_name, &st) == 0 && S_ISREG(st.st_mode))
        bits = st.st_mode & 0666;
    return bits & ~mask;
}
