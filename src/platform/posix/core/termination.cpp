// Termination signals: see termination.h.
#include "core/termination.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "user/terminal_ui.h"

namespace {

const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t pending_signal = 0;
volatile sig_atomic_t open_outputs = 0;
int wake_pipe[2] = {-1, -1};

// Puts the default disposition back and raises `signal`; the exit status is the usual one
// for it. Async-signal-safe. Should the signal not end the process (it is blocked, say),
// the process exits with the shell's code for it.
void die_by(int signal) {
    terminal_keys_restore();  // the terminal as the user left it, echo and all
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void on_signal(int signal) { termination_catch(signal); }

}  // namespace

void termination_catch(int signal) {
    if (pending_signal == 0) pending_signal = signal;
    if (open_outputs == 0) die_by(pending_signal);
    int saved = errno;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], "x", 1);
    errno = saved;
}

void termination_install() {
    if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
    for (int signal : kSignals) {
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = on_signal;
        sigfillset(&action.sa_mask);  // one handler at a time
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

int termination_pending() { return pending_signal; }

int termination_fd() { return wake_pipe[0]; }

void termination_output_opened() { open_outputs = open_outputs + 1; }

void termination_output_closed() {
    if (open_outputs > 0) open_outputs = open_outputs - 1;
}

void termination_finish() {
    int signal = pending_signal;
    if (signal == 0) return;
    terminal_status_clear();
    fprintf(stderr, "Pellmark: %s: the document was cancelled and the report kept\n",
            strsignal(signal));
    fflush(stderr);
    die_by(signal);
}
