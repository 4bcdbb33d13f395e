// The files no document may be written over: see output_guard.h.
#include "spool/output_guard.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>

#include "job/startup.h"

namespace {

// True when a regular file the process has open above stderr is the file `target`. Standard
// input and output are left out: a document the user sends to a redirected stdout on purpose
// is theirs to send. The descriptors are found in /proc/self/fd.
bool is_open_here(const struct stat &target) {
    DIR *fds = opendir("/proc/self/fd");
    if (!fds) return false;
    int own = dirfd(fds);
    bool found = false;
    while (struct dirent *entry = readdir(fds)) {
        char *end;
        long fd = strtol(entry->d_name, &end, 10);
        if (*end || end == entry->d_name || fd <= 2 || fd == own) continue;
        struct stat st;
        if (fstat((int)fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino) {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}

}  // namespace

bool output_is_protected(const char *path) {
    struct stat target;
    if (stat(path, &target) != 0 || !S_ISREG(target.st_mode)) return false;
    return is_open_here(target) || IsJobConfigFile(path);
}
