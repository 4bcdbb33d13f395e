// Start-up and the job loop: one pass over the command line, printing each report file at
// once with the options gathered before it.
#include "job/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "diag/debug_log.h"
#include "job/help_dialog.h"
#include "job/options.h"
#include "job/spool_confirm.h"
#include "render/page_composer.h"

HINSTANCE app_instance = nullptr;
DWORD platform_id = 0;

const int HELP_DIALOG_ID = 101;

// The run's one job while the argument loop runs, for IsJobConfigFile.
static const PrintJob *running_job = nullptr;

// Records the instance and the platform, shows the option help when there is no argument
// (before the sort, so it lists the options in stored order), sorts the option table and
// walks the arguments. The command line is read from the argument vector. Always 0: the
// exit status tells the caller nothing about printing.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    app_instance = instance;
    if (getenv("ORVO_DBG_PELLMARK")) DebugBreak();
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    platform_id = version.dwPlatformId;
    if (__argc == 1)
        DialogBoxParamA(app_instance, MAKEINTRESOURCEA(HELP_DIALOG_ID), nullptr, HelpDlgProc, 0);
    SortOptionTable();
    ProcessArguments(__argv, __argc);
    return 0;
}

// True when a command-line argument is an option. "-" always begins one. "/" begins one on
// Windows; elsewhere "/" is also how an absolute path begins, so there it begins an option
// only when the text after it, up to its first "=" or its end, is made of ASCII letters,
// digits and underscores ("/copies=2", "/raw", "/"); "/home/ann/r.txt" and "/tmp/a b" name
// report files.
bool IsOptionArgument(const char *argument) {
    if (argument[0] == '-') return true;
    if (argument[0] != '/') return false;
#if defined(_WIN32)
    return true;
#else
    for (const char *p = argument + 1; *p && *p != '='; ++p) {
        char c = *p;
        bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) return false;
    }
    return true;
#endif
}

static void RemoveReport(const char *report, const char *config);

// Owns the run's one PrintJob, initialised once and never reset. An option argument (see
// IsOptionArgument) goes to the parser in its own storage, without its first character;
// every other argument, the empty one included, names a report file that is printed and
// then disposed of. A report that fails does not stop the loop.
void ProcessArguments(char **arguments, int count) {
    PrintJob job;
    InitPrintJob(&job);
    running_job = &job;
    for (int i = 1; i < count; i++) {
        char *argument = arguments[i];
        if (IsOptionArgument(argument)) {
            ParseOption(&job, argument + 1);
            continue;
        }
        job.report_name = argument;
        job.printed = 0;
        PrintReport(&job);
        DisposeReport(&job);
    }
    FinishDeferredReports(&job, RemoveReport);
    running_job = nullptr;
}

// True when `path` is the configuration file the job names, also when spelled differently or
// reached through a link. Printers ask before they write a document over a fixed file.
bool IsJobConfigFile(const char *path) {
    if (!running_job || !running_job->config_name[0]) return false;
    std::error_code error;
    return std::filesystem::equivalent(path, running_job->config_name, error);
}

// Deletes `name` when it is a regular file or a link (the link itself, not what it points
// to); a folder, a device or a named pipe is left alone with a log line.
static void RemoveIfFile(const char *name) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::symlink_status(name, error);
    if (error) return;  // gone already: nothing to delete
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
        remove(name);
        return;
    }
    DebugPrintf("Keeping %s: not a regular file\n", name);
}

// With SCRATCH, deletes the report and the configuration file once the report was printed to
// its end. A report that was not printed is kept, with its configuration file, so that a
// failed or cancelled print loses nothing; the log says why. Only regular files and links
// are deleted. Deletion failures are ignored.
void DisposeReport(PrintJob *job) {
    if (!job->scratch) return;
    if (!job->printed) {
        DebugPrintf("Keeping %s: it was not printed\n", job->report_name);
        return;
    }
    // A job the spooler still holds may yet fail: the report waits for its end.
    if (DeferUntilPrinted(job)) return;
    RemoveReport(job->report_name, job->config_name);
}

// Deletes a printed report and its configuration file ("" when none).
static void RemoveReport(const char *report, const char *config) {
    RemoveIfFile(report);
    if (config[0]) RemoveIfFile(config);
}
