// POSIX start-up: hands the argument vector and the command line to the program's WinMain
// and ends the process with its result, as the Windows start-up code does.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/command_forms.h"
#include "core/handles.h"
#include "core/process.h"
#include "core/termination.h"
#include "platform/windows_services.h"

// Gives stderr, when it is a pipe, an open of its own that does not block: a host whose
// reader stopped reading must not hold the run at the first line said there. The pipe is
// opened afresh (through /proc), so the flag is ours alone and not the host's, whose own
// descriptor for the pipe stays as it was. Lines that find the pipe full are dropped by the
// writers. Anything else (a terminal, a file, a pipe nobody reads) stays as it is.
static void UnblockStderrPipe() {
    struct stat info;
    if (fstat(STDERR_FILENO, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    int fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    dup2(fd, STDERR_FILENO);
    close(fd);
}

int main(int argc, char **argv) {
    // A document that reaches the file size limit must fail its write (EFBIG, reported as out
    // of disk) instead of killing the process before it can clean up.
    signal(SIGXFSZ, SIG_IGN);
    // Nobody reading stderr (a host that closed its end of the pipe) must not end the run
    // at the first line said there: such writes fail and are ignored, and every report is
    // still printed and logged. Commands started for printers get the default back.
    signal(SIGPIPE, SIG_IGN);
    UnblockStderrPipe();
    // SIGTERM, SIGHUP and SIGINT cancel an open document before the process ends.
    termination_install();
    int status;
    if (command_form(argc, argv, &status)) return status;
    __argc = argc;
    __argv = argv;
    // The command line without the program's name, arguments separated by one space. A line
    // longer than the buffer is cut: the program reads its arguments from the vector.
    static char command_line[8192];
    size_t used = 0;
    for (int i = 1; i < argc && used + 1 < sizeof command_line; i++) {
        int n = snprintf(command_line + used, sizeof command_line - used, "%s%s", i > 1 ? " " : "",
                         argv[i]);
        if (n < 0) break;
        used += (size_t)n;
        if (used >= sizeof command_line) used = sizeof command_line - 1;
    }
    return WinMain(process_instance(), nullptr, command_line, SW_SHOWNORMAL);
}
