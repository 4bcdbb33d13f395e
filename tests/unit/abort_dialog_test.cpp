// The progress dialog and the abort procedure on the terminal dialog manager: Cancel by any
// command, the queue emptied without waiting, Ctrl-C and the Cancel knob as the button.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/hooks.h"
#include "core/trace.h"
#include "render/abort_dialog.h"
#include "support/test_support.h"
#include "user/window_styles.h"
#include "user/window_table.h"

namespace {

// Creates the dialog as the composer does and destroys it at the end of the test.
struct Progress {
    // Clears user_abort before creating the dialog so a flag left by an earlier test cannot make
    // AbrtProc answer FALSE; the destructor clears it again and destroys the dialog only if the
    // test has not already done so and nulled the pointer.
    Progress() {
        user_abort = 0;
        // The parent is whatever has focus now, and the procedure is AbrtDlgP, the same one the
        // rows below call directly.
        progress_dialog = CreateDialogParamA(nullptr, "AbrtDlg", GetFocus(), AbrtDlgP, 0);
    }
    ~Progress() {
        if (progress_dialog) DestroyWindow(progress_dialog);
        progress_dialog = nullptr;
        user_abort = 0;
    }
};

// PM_NOREMOVE only looks, so the check leaves the queue as it was; with no window and a 0..0 range
// it is true only when nothing at all is queued.
bool queue_empty() {
    MSG msg;
    return !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

TEST(AbortDialog, InitialisationRemembersTheDialogAndFocusesCancel) {
    Progress p;
    ASSERT_NE(progress_dialog, nullptr);
    EXPECT_EQ(status_dialog, progress_dialog);
    char caption[64];
    GetWindowTextA(progress_dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Spooling");
    EXPECT_EQ(GetFocus(), GetDlgItem(progress_dialog, IDCANCEL)) << "first tab stop";
    // Destroyed by hand while p is still in scope so the status_dialog check can run; nulling
    // progress_dialog keeps ~Progress from destroying it a second time.
    DestroyWindow(progress_dialog);
    progress_dialog = nullptr;
    EXPECT_EQ(status_dialog, nullptr) << "no page text may reach a destroyed dialog";
}

TEST(AbortDialog, DialogProcedureAnswers) {
    struct Row {
        const char *note;
        UINT message;
        WPARAM wparam;
        INT_PTR result;
        int abort;
    } rows[] = {
        {"Cancel button", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), TRUE, 1},
        {"any control id", WM_COMMAND, MAKEWPARAM(100, 0), TRUE, 1},
        {"any notification code", WM_COMMAND, 0x12345678, TRUE, 1},
        {"high bits of the message number are ignored", 0x10000 | WM_COMMAND, 0, TRUE, 1},
        {"other messages are left alone", WM_CLOSE, 0, FALSE, 0},
        {"key presses too", WM_KEYDOWN, VK_ESCAPE, FALSE, 0},
    };
    for (const Row &row : rows) {
        Progress p;
        // Each row gets a fresh dialog with user_abort at 0, so a 1 afterwards can only come from
        // this call.
        EXPECT_EQ(AbrtDlgP(progress_dialog, row.message, row.wparam, 0), row.result) << row.note;
        EXPECT_EQ(user_abort, row.abort) << row.note;
        // A found window shows the procedure set the flag without destroying its dialog.
        EXPECT_NE(window_find(progress_dialog), nullptr) << row.note << ": not closed here";
    }
}

TEST(AbortDialog, AbortProcedureEmptiesTheQueueAndAnswersByTheFlag) {
    struct Row {
        const char *note;
        bool dialog;
        UINT message;  // posted to the dialog (or the thread without one)
        WPARAM wparam;
        BOOL result;
    } rows[] = {
        {"nothing queued", true, 0, 0, TRUE},
        {"a Cancel click", true, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), FALSE},
        {"Esc on the dialog", true, WM_KEYDOWN, VK_ESCAPE, FALSE},
        {"Enter presses the default Cancel", true, WM_KEYDOWN, VK_RETURN, FALSE},
        {"a message the dialog ignores", true, WM_USER, 0, TRUE},
        {"without a dialog thread messages are dispatched", false, WM_USER, 0, TRUE},
    };
    for (const Row &row : rows) {
        Progress p;
        // With the dialog gone, progress_dialog is null, so the row's WM_USER is posted to the
        // thread rather than to a window.
        if (!row.dialog) {
            DestroyWindow(progress_dialog);
            progress_dialog = nullptr;
        }
        if (row.message) PostMessageA(progress_dialog, row.message, row.wparam, 0);
        // A thread message is posted in every row after the row's own, so an empty queue
        // afterwards shows AbrtProc drained messages meant for no window too.
        PostMessageA(nullptr, WM_USER + 1, 0, 0);
        EXPECT_EQ(AbrtProc(nullptr, 0), row.result) << row.note;
        EXPECT_TRUE(queue_empty()) << row.note;
        // The second call finds the queue already empty, so its answer rests on user_abort alone:
        // a Cancel taken in the first call must still give FALSE.
        EXPECT_EQ(AbrtProc(nullptr, 0), row.result) << row.note << ": the flag stays";
    }
}

TEST(AbortDialog, CancelKnobPressesCancelAfterTheNthStartPage) {
    // With Cancel#2=1 the first hook_after_start_page leaves the flag clear and the second sets
    // it, so AbrtProc answers TRUE and then FALSE.
    set_env("PELLMARK_FAULTS", "Cancel#2=1");
    trace_reset_for_tests();
    {
        Progress p;
        hook_after_start_page(nullptr);
        EXPECT_TRUE(AbrtProc(nullptr, 0)) << "page 1 prints on";
        hook_after_start_page(nullptr);
        EXPECT_FALSE(AbrtProc(nullptr, 0)) << "Cancel pressed while page 2 prints";
    }
    set_env("PELLMARK_FAULTS", "Cancel#1=1");
    trace_reset_for_tests();
    hook_after_start_page(nullptr);  // no dialog: no button to press
    // With no dialog the knob posts nothing, and the flag stays clear, so AbrtProc still answers
    // TRUE.
    EXPECT_TRUE(queue_empty());
    EXPECT_TRUE(AbrtProc(nullptr, 0));
    // Unset, and the reset repeated, so later tests run without the fault knob.
    set_env("PELLMARK_FAULTS", nullptr);
    trace_reset_for_tests();
}

// Puts a pseudo-terminal on stderr for the life of the value: Ctrl-C is the dialog's Cancel
// only where a person sees the dialog.
struct TerminalStderr {
    // Member initialisers run before the constructor body, so saved holds the real stderr even
    // when the constructor returns early, and the destructor restores it in every case.
    int saved = dup(STDERR_FILENO);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    TerminalStderr() {
        // On any failure stderr is left unchanged, and the test's isatty assertion is what reports
        // it.
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        dup2(slave, STDERR_FILENO);
        close(slave);
    }
    ~TerminalStderr() {
        dup2(saved, STDERR_FILENO);
        close(saved);
        if (master >= 0) close(master);
    }
};

sighandler_t current_interrupt_handler() {
    struct sigaction now;
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
}

TEST(AbortDialog, CtrlCIsCancelWhileTheDialogExists) {
    // signal returns the disposition in force before the call; the test puts it back at the end so
    // later tests see what the runner set.
    sighandler_t inherited = signal(SIGINT, SIG_DFL);  // the test runner may ignore it
    TerminalStderr terminal;
    ASSERT_TRUE(isatty(STDERR_FILENO));
    {
        Progress p;
        EXPECT_NE(current_interrupt_handler(), SIG_DFL);
        // raise does not return until the handler has run, so the Cancel is already recorded when
        // AbrtProc is called.
        raise(SIGINT);
        EXPECT_FALSE(AbrtProc(nullptr, 0)) << "the first one is the Cancel button";
        EXPECT_EQ(user_abort, 1);
    }
    EXPECT_EQ(current_interrupt_handler(), SIG_DFL) << "restored with the dialog gone";

    // With SIGINT already ignored, the dialog must leave it ignored both while it exists and after
    // it is destroyed.
    signal(SIGINT, SIG_IGN);
    {
        Progress p;
        EXPECT_EQ(current_interrupt_handler(), SIG_IGN) << "a run started with Ctrl-C ignored";
    }
    EXPECT_EQ(current_interrupt_handler(), SIG_IGN);
    signal(SIGINT, inherited);
}

TEST(AbortDialog, WithoutATerminalCtrlCIsNotTakenByTheDialog) {
    sighandler_t inherited = signal(SIGINT, SIG_DFL);
    int saved = dup(STDERR_FILENO);
    int null_fd = open("/dev/null", O_WRONLY);
    // /dev/null is not a terminal, so the dialog sees no person to press Ctrl-C; saved lets the
    // real stderr come back after the block.
    dup2(null_fd, STDERR_FILENO);
    {
        Progress p;
        EXPECT_EQ(current_interrupt_handler(), SIG_DFL) << "no terminal: no Cancel by Ctrl-C";
    }
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(null_fd);
    signal(SIGINT, inherited);
}

TEST(AbortDialogDeathTest, SecondCtrlCEndsTheProcess) {
    // Runs in a child process: the first raise is taken as Cancel, the second must kill the child
    // by SIGINT before exit(0) is reached, and a normal exit would fail the check.
    EXPECT_EXIT(
        {
            signal(SIGINT, SIG_DFL);
            TerminalStderr terminal;
            Progress p;
            raise(SIGINT);
            raise(SIGINT);
            exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

TEST(AbortDialog, TracesTheDialogCalls) {
    std::string dir = test_dir("abort_dialog_trace");
    set_env("PELLMARK_TRACE", (dir + "/trace.jsonl").c_str());
    trace_reset_for_tests();
    {
        Progress p;
        SetDlgItemTextA(status_dialog, 100, "r.txt (page 1)");
    }
    set_env("PELLMARK_TRACE", nullptr);
    trace_reset_for_tests();
    std::string trace = read_file(dir + "/trace.jsonl");
    // The CreateDialogParamA line is matched without its return value, a window handle; the
    // caption's SetWindowTextA is expected before it.
    const char *expected[] = {
        "{\"fn\":\"SetWindowTextA\",\"text\":\"Spooling\",\"ret\":1}",
        "{\"fn\":\"CreateDialogParamA\",\"template\":\"AbrtDlg\",\"ret\":",
        "{\"fn\":\"SetDlgItemTextA\",\"id\":100,\"text\":\"r.txt (page 1)\",\"ret\":1}",
        "{\"fn\":\"DestroyWindow\",\"ret\":1}",
    };
    size_t at = 0;
    for (const char *line : expected) {
        // Each search starts at the previous match, so the lines must appear in this order, though
        // other trace lines may come between them.
        size_t found = trace.find(line, at);
        EXPECT_NE(found, std::string::npos) << "expected, in order: " << line << "\ngot:\n"
                                            << trace;
        // A missing line leaves at unchanged, so the lines after it are still searched for from
        // the last match.
        if (found != std::string::npos) at = found;
    }
}

// Runs `body` with stderr on a new pseudo-terminal; returns what the terminal received.
template <typename F>
std::string on_terminal(F body) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the process's controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "<no pty>";
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    int saved = dup(2);
    dup2(slave, 2);
    body();
    dup2(saved, 2);
    close(saved);
    close(slave);
    std::string got;
    // Non-blocking, so the loop below ends once everything the terminal holds has been read
    // instead of waiting for more output.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) got.append(buffer, (size_t)n);
    close(master);
    return got;
}

TEST(AbortDialog, StatusLineOnATerminalOnly) {
    std::string shown = on_terminal([] {
        Progress p;
        SetDlgItemTextA(status_dialog, 100, "r.txt (page 3)");
    });
    // \r returns to the start of the line and \x1b[K erases to its end, so a shorter status leaves
    // no tail of a longer earlier one.
    EXPECT_NE(shown.find("\rSpooling: r.txt (page 3) \xE2\x80\x94 Ctrl-C cancels\x1b[K"),
              std::string::npos)
        << shown;
    // The last four bytes are written when the dialog goes: a bare \r and erase, leaving the
    // terminal line blank.
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "the line goes with the dialog";

    std::string dir = test_dir("abort_dialog_no_terminal");
    // A regular file instead of a terminal: the same dialog and status text must write nothing to
    // it.
    int file = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int saved = dup(2);
    dup2(file, 2);
    {
        Progress p;
        SetDlgItemTextA(status_dialog, 100, "r.txt (page 3)");
    }
    dup2(saved, 2);
    close(saved);
    close(file);
    EXPECT_EQ(read_file(dir + "/stderr.txt"), "") << "nothing when stderr is not a terminal";
}

}  // namespace
