// The password question a print server's "who are you" raises: the desktop's password box,
// or a prompt without echo on the controlling terminal. Asked only when a person can answer;
// a run started by a host (no terminal on standard input, or windows switched off) is never
// held by a question nobody sees.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/hooks.h"
#include "kernel/errors.h"
#include "user/desktop_face.h"
#include "user/terminal_ui.h"

namespace {

// Shows `prompt` on the terminal `fd` and reads one line with echo off into `out` (cut to
// size - 1, the line end dropped); the terminal's settings come back afterwards. False when
// nothing was read.
bool read_hidden_line(int fd, const char *prompt, char *out, size_t size) {
    struct termios saved, quiet;
    bool have = tcgetattr(fd, &saved) == 0;
    if (have) {
        quiet = saved;
        quiet.c_lflag &= ~(tcflag_t)ECHO;
        quiet.c_lflag |= ICANON;
        tcsetattr(fd, TCSANOW, &quiet);  // keeps what was typed ahead
    }
    if (write(fd, prompt, strlen(prompt)) < 0) {
        if (have) tcsetattr(fd, TCSANOW, &saved);
        return false;
    }
    size_t used = 0;
    bool any = false;
    char c;
    while (read(fd, &c, 1) == 1) {
        any = true;
        if (c == '\n' || c == '\r') break;
        if (used + 1 < size) out[used++] = c;
    }
    out[used] = '\0';
    if (have) tcsetattr(fd, TCSANOW, &saved);
    if (write(fd, "\n", 1) < 0) {
        // the line end is cosmetic
    }
    return any;
}

bool ask_on_terminal(const char *server, const char *user, char *out, size_t size) {
    // Someone types at the terminal only when the run's input is that terminal; the question
    // itself goes to the terminal, wherever stderr was sent.
    if (!isatty(STDIN_FILENO)) return false;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    terminal_status_clear();
    bool paused = terminal_keys_pause();
    char prompt[600];
    int n = snprintf(prompt, sizeof prompt, "Password for %s on %s? ", user, server);
    bool ok = n > 0 && read_hidden_line(fd, prompt, out, size);
    terminal_keys_resume(paused);
    close(fd);
    return ok && out[0];
}

}  // namespace

bool hook_ask_password(const char *server, const char *user, char *out, size_t size) {
    if (size == 0) return false;
    out[0] = '\0';
    if (error_mode_asks_nobody()) return false;
    if (desktop_face_active()) return desktop_password_box(server, user, out, size);
    return ask_on_terminal(server, user, out, size);
}
