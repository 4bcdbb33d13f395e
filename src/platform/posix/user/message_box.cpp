// Message boxes on a terminal.
//
// A message box always leaves its text on stderr as "caption: text", so a headless run keeps
// a record of every failure it reported. A box that asks a question asks it only when both
// stdin and stderr are terminals, and only a key pressed while it shows answers (Esc is
// Cancel); otherwise it answers at once, as a user who dismissed it would (Cancel), so a run
// without a terminal never waits.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/termination.h"

#include "core/trace.h"
#include "platform/windows_services.h"
#include "user/desktop_face.h"
#include "user/terminal_text.h"
#include "user/terminal_ui.h"

namespace {

// Writes the whole of `text` to stderr, retrying short writes; gives up silently when the
// stream is closed, since there is nobody left to tell.
void write_stderr(const char *text, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n <= 0) return;
        text += n;
        length -= (size_t)n;
    }
}

const int KEY_END = -1;  // end of input, a read error, or the run is ending
const int KEY_ESC = 0x1B;

// Waits for stdin to have a byte, or for a termination signal. False for the signal or an
// error; `wait_ms` < 0 waits without bound.
bool key_ready(int wait_ms) {
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {termination_fd(), POLLIN, 0}};
    for (;;) {
        if (termination_pending()) return false;
        int n = poll(fds, termination_fd() >= 0 ? 2 : 1, wait_ms);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && fds[0].revents != 0;
    }
}

// Reads one key from the terminal (taken key by key): a letter lowered to ASCII lower case,
// '\n' for Enter, KEY_ESC for a lone Esc, 0 for a key that answers nothing (an arrow key's
// escape sequence, which is read whole), KEY_END when nothing more can come.
int read_key() {
    unsigned char c;
    if (!key_ready(-1) || read(STDIN_FILENO, &c, 1) != 1) return KEY_END;
    if (c == '\r') return '\n';
    if (c != KEY_ESC) return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    // A lone Esc has nothing behind it; a sequence (ESC [ ... or ESC O x) follows at once.
    if (!key_ready(50) || read(STDIN_FILENO, &c, 1) != 1) return KEY_ESC;
    if (c != '[' && c != 'O') return KEY_ESC;
    while (key_ready(50) && read(STDIN_FILENO, &c, 1) == 1 && !(c >= 0x40 && c <= 0x7E)) {
    }
    return 0;
}

// Asks `question` and waits for a key: the letter of either button answers with it, Enter
// with the default button (the first, or the second with MB_DEFBUTTON2), and Esc, like the
// end of input or a termination signal, with the second one (Cancel). Other keys are
// ignored. Keys typed before the question are discarded: only a key pressed while it shows
// answers it. The terminal's settings are restored on the way out.
int ask(const char *question, UINT type, char yes, int yes_id, char no, int no_id) {
    int default_id = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? no_id : yes_id;
    bool paused = terminal_keys_pause();  // the progress dialog may have the keys
    struct termios saved;
    bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
        struct termios keys = saved;
        keys.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        raw = tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    write_stderr(question, strlen(question));
    int id = 0;
    char shown = 0;
    while (id == 0) {
        int key = read_key();
        if (key == '\n') {
            id = default_id;
            shown = default_id == yes_id ? yes : no;
        } else if (key == yes) {
            id = yes_id;
            shown = yes;
        } else if (key == no || key == KEY_ESC || key == KEY_END) {
            id = no_id;
            shown = no;
        }
    }
    char echo[2] = {shown, '\n'};
    write_stderr(echo, sizeof echo);
    if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    terminal_keys_resume(paused);
    return id;
}

// The button the box answers with. Questions are asked only on a terminal; without one the
// box takes its cancel button.
int choose_button(UINT type) {
    bool terminal = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
    switch (type & MB_TYPEMASK) {
        case MB_RETRYCANCEL:
            return terminal ? ask("Retry or Cancel? [r/c] ", type, 'r', IDRETRY, 'c', IDCANCEL)
                            : IDCANCEL;
        case MB_OKCANCEL:
            return terminal ? ask("OK or Cancel? [o/c] ", type, 'o', IDOK, 'c', IDCANCEL)
                            : IDCANCEL;
        default:
            return IDOK;
    }
}

// Copies a box's text into `out` with CR LF, CR and LF between its lines each made one line
// feed and the line ends at its end dropped (the system's texts end in CR LF); a longer text
// is cut.
void normalise_lines(const char *text, char *out, size_t size) {
    const char *p = text ? text : "";
    size_t end = strlen(p), used = 0;
    while (end > 0 && (p[end - 1] == '\r' || p[end - 1] == '\n')) --end;
    for (size_t i = 0; i < end && used < size - 1; ++i) {
        if (p[i] == '\r' && i + 1 < end && p[i + 1] == '\n') continue;
        out[used++] = p[i] == '\r' ? '\n' : p[i];
    }
    out[used] = 0;
}

// Writes "caption: text" with one line feed at the end of each line; a box without a caption
// is titled "Error", as Windows titles it. Other control bytes (from file names in the text)
// show escaped. The line is built in fixed buffers; a longer message is cut, still ending in
// a line feed.
void show_message(const char *text, const char *caption) {
    char lines[1536], shown_caption[256], shown_text[2048], line[2048];
    normalise_lines(text, lines, sizeof lines);
    terminal_escape(caption ? caption : "Error", false, shown_caption, sizeof shown_caption);
    terminal_escape(lines, true, shown_text, sizeof shown_text);
    int n = snprintf(line, sizeof line - 1, "%s: %s", shown_caption, shown_text);
    if (n < 0) return;
    size_t length = (size_t)n < sizeof line - 1 ? (size_t)n : sizeof line - 2;
    line[length++] = '\n';
    terminal_status_clear();
    write_stderr(line, length);
}

}  // namespace

// Shows the message on stderr and answers with the chosen button's id. The fault knob
// "MessageBoxA" forces the answer (e.g. 4, IDRETRY); the message is still shown.
int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    TraceLine t;
    trace_begin(&t, "MessageBoxA");
    trace_str(&t, "text", text);
    trace_str(&t, "caption", caption);
    trace_int(&t, "type", (long long)type);
    show_message(text, caption);
    long long forced;
    if (fault_check("MessageBoxA", &forced)) return (int)trace_fault(&t, forced);
    if (desktop_face_active()) return (int)trace_end(&t, desktop_message_box(text, caption, type));
    return (int)trace_end(&t, choose_button(type));
}
