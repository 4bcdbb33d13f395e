// Message boxes without a terminal: the line on stderr, the answer, the trace and the knob.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/trace.h"
#include "platform/windows_services.h"
#include "support/test_support.h"

namespace {

// Runs `body` with stdin from /dev/null and stderr into a file; returns what stderr got.
template <typename F>
std::string headless(const std::string &dir, F body) {
    // stderr is flushed before the redirect, so text buffered earlier does not land in the capture
    // file. dup keeps the real descriptors 0 and 2 so they can be put back.
    std::string err_path = dir + "/stderr.txt";
    fflush(stderr);
    int saved_in = dup(0), saved_err = dup(2);
    int null_fd = open("/dev/null", O_RDONLY);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // stdin on /dev/null is no terminal, so MessageBoxA must answer at once instead of waiting for
    // a key.
    dup2(null_fd, 0);
    dup2(err_fd, 2);
    body();
    dup2(saved_in, 0);
    dup2(saved_err, 2);
    close(null_fd);
    close(err_fd);
    close(saved_in);
    close(saved_err);
    // The file is read only after stderr is restored and the capture descriptor closed, so it
    // holds everything body wrote.
    return read_file(err_path);
}

// One headless case holds the MessageBoxA arguments, the answer it must return and the exact
// stderr line. That line is the caption, then ": " and the text, with "Error" standing in for a
// null caption.
struct Row {
    const char *note;
    const char *text;
    const char *caption;
    UINT type;
    int expected;
    const char *line;
};

TEST(MessageBox, AnswersWithoutWaitingAndLeavesItsTextOnStderr) {
    const Row rows[] = {
        {"retry/cancel without a terminal is Cancel", "StartPage failed", "Pellmark",
         MB_RETRYCANCEL | MB_ICONERROR, IDCANCEL, "Pellmark: StartPage failed\n"},
        {"OK box answers OK", "No printer", "Printer", MB_OK, IDOK, "Printer: No printer\n"},
        {"no caption is titled Error", "out of paper", nullptr, MB_OK, IDOK,
         "Error: out of paper\n"},
        {"a system text's own CR LF is one line end", "The RPC server is unavailable.\r\n",
         "Pellmark - Can't Open Printer", MB_OK, IDOK,
         "Pellmark - Can't Open Printer: The RPC server is unavailable.\n"},
        {"CR LF, CR and LF between lines each end one line; trailing ends collapse",
         "one\r\ntwo\rthree\nfour\r\n\r\n", "Box", MB_OK, IDOK, "Box: one\ntwo\nthree\nfour\n"},
    };
    // Clearing both environment variables and resetting the trace means no trace file is written
    // and no forced answer applies to these rows.
    std::string dir = test_dir("message_box_rows");
    set_env("PELLMARK_TRACE", nullptr);
    set_env("PELLMARK_FAULTS", nullptr);
    trace_reset_for_tests();
    for (const Row &row : rows) {
        int got = 0;
        std::string err =
            headless(dir, [&] { got = MessageBoxA(nullptr, row.text, row.caption, row.type); });
        EXPECT_EQ(got, row.expected) << row.note;
        EXPECT_EQ(err, row.line) << row.note;
    }
}

TEST(MessageBox, TracesItsArgumentsAndObeysTheFaultKnob) {
    std::string dir = test_dir("message_box_trace");
    // The knob "MessageBoxA#2=4" forces the second call to return 4, which is IDRETRY. The first
    // call still gets the headless answer, IDCANCEL.
    set_env("PELLMARK_TRACE", (dir + "/trace.jsonl").c_str());
    set_env("PELLMARK_FAULTS", "MessageBoxA#2=4");
    trace_reset_for_tests();
    int first = 0, second = 0;
    std::string err = headless(dir, [&] {
        first = MessageBoxA(nullptr, "EndPage failed", "Pellmark", MB_RETRYCANCEL);
        second = MessageBoxA(nullptr, "EndPage failed", "Pellmark", MB_RETRYCANCEL);
    });
    // The variables are cleared and the trace reset before any check, so the ASSERT below cannot
    // return early and leave them set for later tests.
    set_env("PELLMARK_TRACE", nullptr);
    set_env("PELLMARK_FAULTS", nullptr);
    trace_reset_for_tests();
    EXPECT_EQ(first, IDCANCEL);
    EXPECT_EQ(second, IDRETRY) << "the knob answers the second box with 4";
    EXPECT_EQ(err, "Pellmark: EndPage failed\nPellmark: EndPage failed\n")
        << "a forced answer still shows the message";
    std::vector<std::string> lines = read_lines(dir + "/trace.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // Type 5 is MB_RETRYCANCEL and ret 2 is IDCANCEL. The forced second call adds "fault":true
    // before its ret of 4.
    EXPECT_EQ(lines[0],
              "{\"fn\":\"MessageBoxA\",\"text\":\"EndPage failed\",\"caption\":\"Pellmark\","
              "\"type\":5,\"ret\":2}");
    EXPECT_EQ(lines[1],
              "{\"fn\":\"MessageBoxA\",\"text\":\"EndPage failed\",\"caption\":\"Pellmark\","
              "\"type\":5,\"fault\":true,\"ret\":4}");
}

// Runs `body` with stdin and stderr on a new pseudo-terminal. `ahead` is typed before the
// box shows; `typed` once its question is on the screen, as a person at the keyboard answers.
// Returns what the terminal showed (the prompts and the echo of the answer).
template <typename F>
std::string on_terminal(const char *ahead, const char *typed, F body) {
    // The test reads from and types into the master side. The slave becomes stdin and stderr, so
    // MessageBoxA sees a terminal and writes its prompt there. O_NOCTTY keeps the test process
    // from taking the terminal as its controlling one.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "<no pty>";
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    int saved_in = dup(0), saved_err = dup(2);
    dup2(slave, 0);
    dup2(slave, 2);
    // ahead is written before body starts, so it already sits in the terminal's input as
    // type-ahead when the box appears.
    if (write(master, ahead, strlen(ahead)) < 0) return "<no typing>";
    std::atomic<bool> done{false};
    std::string before;  // what the terminal showed up to the question
    // The person thread reads the master until the prompt's "? [" shows, then types. Polling every
    // 50 ms lets it notice done even if no prompt ever comes. Typing any earlier would turn the
    // answer into type-ahead.
    std::thread person([&] {
        char buffer[512];
        while (!done && before.find("? [") == std::string::npos) {
            struct pollfd fd = {master, POLLIN, 0};
            if (poll(&fd, 1, 50) > 0) {
                ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0) before.append(buffer, (size_t)n);
            }
        }
        if (!done && write(master, typed, strlen(typed)) < 0) before += "<no typing>";
    });
    body();
    // If body returned before the prompt showed, done ends the person's loop and keeps it from
    // typing, so join cannot hang.
    done = true;
    person.join();
    dup2(saved_in, 0);
    dup2(saved_err, 2);
    close(saved_in);
    close(saved_err);
    close(slave);
    std::string shown = before;
    // Non-blocking reads drain what the terminal still holds, including the echo of the answer.
    // The loop stops at the first read that returns nothing or fails.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, (size_t)n);
    close(master);
    return shown;
}

// Each row opens a box on a fresh terminal, and only keys typed after the prompt count. r/R and
// c/C pick a button, Enter picks the default, and a lone Esc cancels. An Esc that begins an arrow
// sequence is skipped along with the rest of that sequence.
TEST(MessageBox, OnATerminalOnlyAKeyPressedWhileItShowsAnswers) {
    set_env("PELLMARK_TRACE", nullptr);
    set_env("PELLMARK_FAULTS", nullptr);
    trace_reset_for_tests();
    struct Row {
        const char *note;
        const char *ahead;  // typed before the box showed
        const char *typed;  // typed while it shows
        int expected;
        UINT type;
    } rows[] = {
        {"r is Retry", "", "r", IDRETRY, MB_RETRYCANCEL},
        {"capital C is Cancel", "", "C", IDCANCEL, MB_RETRYCANCEL},
        {"other keys are ignored", "", "x r", IDRETRY, MB_RETRYCANCEL},
        {"Enter answers the default button, Retry", "", "\r", IDRETRY, MB_RETRYCANCEL},
        {"Enter with Cancel as the default button", "", "\r", IDCANCEL,
         MB_RETRYCANCEL | MB_DEFBUTTON2},
        {"Esc is Cancel", "", "\x1b", IDCANCEL, MB_RETRYCANCEL},
        {"Esc is Cancel in the OK/Cancel box", "", "\x1b", IDCANCEL, MB_OKCANCEL},
        {"an arrow key is not Esc", "", "\x1b[Ar", IDRETRY, MB_RETRYCANCEL},
        {"type-ahead is no answer: an Enter typed before", "\n", "c", IDCANCEL, MB_RETRYCANCEL},
        {"type-ahead is no answer: a letter typed before", "c", "r", IDRETRY, MB_RETRYCANCEL},
    };
    for (const Row &row : rows) {
        int got = 0;
        std::string shown = on_terminal(row.ahead, row.typed, [&] {
            got = MessageBoxA(nullptr, "StartPage failed", "Pellmark", row.type);
        });
        // What the terminal showed goes into the message, so a failing row shows the box's output.
        EXPECT_EQ(got, row.expected) << row.note << ": " << shown;
        EXPECT_NE(shown.find("Pellmark: StartPage failed"), std::string::npos) << row.note;
    }
}

}  // namespace
