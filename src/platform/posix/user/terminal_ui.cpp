// The terminal side of the dialog manager: see terminal_ui.h.
#include "user/terminal_ui.h"

#include "user/terminal_text.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "core/termination.h"

namespace {

bool status_drawn = false;

volatile sig_atomic_t interrupts_pending = 0;
volatile sig_atomic_t interrupts_caught = 0;  // since the dialog's handler was installed
bool interrupt_installed = false;
struct sigaction saved_action;

// Writes all bytes to stderr; a closed stream ends the attempt quietly.
void put_stderr(const char *text, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n <= 0) return;
        text += n;
        length -= (size_t)n;
    }
}

// Columns of the terminal on stderr, 80 when it does not say.
int terminal_columns() {
    struct winsize size;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// The terminal's settings before the keys were taken one by one; restored on every way out.
struct termios saved_terminal;
volatile sig_atomic_t keys_taken = 0;

void restore_terminal() {
    if (keys_taken) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    keys_taken = 0;
}

// While a dialog is up and stdin is the terminal in the foreground, its keys arrive one by
// one without echo and without waiting, so that Esc and Enter can press Cancel. What was
// typed before is discarded.
void take_keys() {
    if (keys_taken || !isatty(STDIN_FILENO)) return;
    pid_t foreground = tcgetpgrp(STDIN_FILENO);  // -1: not the controlling terminal
    if (foreground != -1 && foreground != getpgrp()) return;
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return;
    struct termios raw = saved_terminal;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    static bool registered = false;
    if (!registered) registered = atexit(restore_terminal) == 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) keys_taken = 1;
    // Keys typed before the dialog showed (an Enter for the shell's next command) are not
    // presses of its Cancel: only keys pressed while it shows answer it.
    if (keys_taken) tcflush(STDIN_FILENO, TCIFLUSH);
}

// Reads the keys typed since the last look: a lone Esc or an Enter counts as Cancel; an
// escape sequence (an arrow key) and other keys are dropped.
int cancel_keys() {
    if (!keys_taken) return 0;
    unsigned char keys[64];
    ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
    int presses = 0;
    for (ssize_t i = 0; i < n; i++) {
        if (keys[i] == '\r' || keys[i] == '\n') presses++;
        if (keys[i] != 0x1B) continue;
        if (i + 1 < n && (keys[i + 1] == '[' || keys[i + 1] == 'O')) {
            i += 2;  // ESC [ x or ESC O x: not the Esc key
            while (i < n && keys[i] >= 0x20 && keys[i] < 0x40) i++;
        } else {
            presses++;
        }
    }
    return presses;
}

// The signal handler (async-signal-safe): the first Ctrl-C is the dialog's Cancel; a second
// one ends the run the way a termination signal does, cancelling the open document first.
// Either way the terminal gets its settings back.
void on_interrupt(int signal) {
    terminal_keys_restore();
    interrupts_caught = interrupts_caught + 1;
    if (interrupts_caught > 1) {
        termination_catch(signal);
        return;
    }
    interrupts_pending = interrupts_pending + 1;
}

}  // namespace

void terminal_status_show(const char *caption, const char *text) {
    if (!isatty(STDERR_FILENO)) return;
    static const char tail[] = " \xE2\x80\x94 Ctrl-C cancels";  // an em dash, one column
    const int tail_columns = (int)strlen(tail) - 2;
    // Names and texts come from files and the command line: control bytes show escaped.
    char shown_caption[256], shown_text[512], head[512];
    terminal_escape(caption, false, shown_caption, sizeof shown_caption);
    terminal_escape(text, false, shown_text, sizeof shown_text);
    int n = snprintf(head, sizeof head, "%s: %s", shown_caption, shown_text);
    if (n < 0) return;
    // Room for the text on one terminal line, leaving the last column free so the cursor
    // never wraps; a longer text is cut (the buffer itself also cuts at 511 bytes).
    int room = terminal_columns() - 1 - tail_columns;
    if (room < 0) room = 0;
    size_t head_length = strlen(head);
    if ((int)head_length > room) head_length = (size_t)room;
    char line[1024];
    int length = snprintf(line, sizeof line, "\r%.*s%s\x1b[K", (int)head_length, head, tail);
    if (length < 0) return;
    put_stderr(line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
    status_drawn = true;
}

void terminal_status_clear() {
    if (!status_drawn) return;
    static const char erase[] = "\r\x1b[K";
    put_stderr(erase, sizeof erase - 1);
    status_drawn = false;
}

void terminal_keys_restore() {
    if (keys_taken) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    keys_taken = 0;
}

bool terminal_keys_pause() {
    if (!keys_taken) return false;
    restore_terminal();
    return true;
}

void terminal_keys_resume(bool paused) {
    if (paused && interrupt_installed) take_keys();
}

void terminal_interrupt_install() {
    take_keys();
    if (interrupt_installed) return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    interrupts_caught = 0;
    if (sigaction(SIGINT, &action, &saved_action) != 0) return;
    if (saved_action.sa_handler == SIG_IGN) {
        // Started with Ctrl-C ignored (a background job): it stays ignored.
        sigaction(SIGINT, &saved_action, nullptr);
        return;
    }
    interrupt_installed = true;
}

void terminal_interrupt_remove() {
    restore_terminal();
    if (!interrupt_installed) return;
    sigaction(SIGINT, &saved_action, nullptr);
    interrupt_installed = false;
    // A Ctrl-C that no dialog read any more belonged to the dialog that is gone.
    interrupts_pending = 0;
}

bool terminal_interrupt_take() {
    int keys = cancel_keys();
    if (keys > 0) interrupts_pending = interrupts_pending + keys;
    if (interrupts_pending == 0) return false;
    interrupts_pending = interrupts_pending - 1;
    return true;
}
