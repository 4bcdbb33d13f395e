// Start-up and the job loop: one pass over the command line, printing each report file at
// once with the options gathered before it.
#include "job/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <system_error>

#include "diag/debug_log.h"
#include "diag/file_names.h"
#include "job/help_dialog.h"
#include "job/option_usage.h"
#include "job/options.h"
#include "job/profile_defaults.h"
#include "job/report_outcome.h"
#include "job/spool_confirm.h"
#include "render/page_composer.h"
#include "render/report_hold.h"
#include "render/report_stamp.h"

HINSTANCE app_instance = nullptr;
DWORD platform_id = 0;

const int HELP_DIALOG_ID = 101;

// The run's one job while the argument loop runs, for IsJobConfigFile.
static const PrintJob *running_job = nullptr;
// The argument before the current one, while the argument loop runs.
static const char *previous_argument = nullptr;

const char *PreviousArgument() { return previous_argument; }

// Records the instance and the platform, shows the option help when there is no argument
// (before the sort, so it lists the options in stored order), sorts the option table and
// walks the arguments. The command line is read as the host passed it (CommandLineArguments:
// on Windows in wide characters, so that any file name arrives whole). Always 0: the exit
// status tells the caller nothing about printing (only a `--help` whose usage could not be
// written ends with 1).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    app_instance = instance;
    if (getenv("ORVO_DBG_PELLMARK")) DebugBreak();
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    platform_id = version.dwPlatformId;
    int count = 0;
    char **arguments = CommandLineArguments(&count);
    // `--help` selects no option (an option is one dash and a name): it only shows the usage.
    if (IsHelpRequest(count, arguments)) return PrintOptionUsage(stdout);
    if (count == 1)
        DialogBoxParamA(app_instance, MAKEINTRESOURCEA(HELP_DIALOG_ID), nullptr, HelpDlgProc, 0);
    SortOptionTable();
    ProcessArguments(arguments, count);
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
static void NoteWaitingReport(const char *report);

// Owns the run's one PrintJob, initialised once and never reset. An option argument (see
// IsOptionArgument) goes to the parser in its own storage, without its first character;
// every other argument, the empty one included, names a report file that is printed and
// then disposed of. A report that fails does not stop the loop.
void ProcessArguments(char **arguments, int count) {
    PrintJob job;
    InitPrintJob(&job);
    ApplyProfileDefaults(&job);
    running_job = &job;
    for (int i = 1; i < count; i++) {
        char *argument = arguments[i];
        previous_argument = i > 1 ? arguments[i - 1] : nullptr;
        if (IsOptionArgument(argument)) {
            ParseOption(&job, argument + 1);
            continue;
        }
        job.report_name = argument;
        job.printed = 0;
        OutcomeBegin(argument);
        PrintReport(&job);
        DisposeReport(&job);
    }
    FinishDeferredReports(&job, RemoveReport);
    running_job = nullptr;
    previous_argument = nullptr;
}

// True when `path` is the configuration file the job names, also when spelled differently or
// reached through a link. Printers ask before they write a document over a fixed file.
bool IsJobConfigFile(const char *path) {
    if (!running_job || !running_job->config_name[0]) return false;
    std::error_code error;
    return std::filesystem::equivalent(FileNamePath(path), FileNamePath(running_job->config_name),
                                       error);
}

bool RunWithoutWindows() { return running_job && running_job->no_windows; }

// Deletes `name` when it is a regular file or a link (the link itself, not what it points
// to); a folder, a device or a named pipe is left alone with a log line.
static void RemoveIfFile(const char *name) {
    std::error_code error;
    std::filesystem::path path = FileNamePath(name);
    std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error) return;  // gone already: nothing to delete
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
        std::filesystem::remove(path, error);
        return;
    }
    DebugPrintf("Keeping %s: not a regular file\n", name);
}

// Keeps a report that was not deleted: the log line the disposition always wrote, and the
// report's one outcome line with the cause in words.
static void KeepReport(PrintJob *job, const char *cause) {
    DebugPrintf("Keeping %s: it was not printed\n", job->report_name);
    OutcomeKept(job->report_name, cause);
}

// With SCRATCH, deletes the report and the configuration file once the report was printed to
// its end. A report that was not printed is kept, with its configuration file, so that a
// failed or cancelled print loses nothing; the log and stderr say why. A held report is
// deleted through the handle it was read by, only when it is still the file under its name
// and no writer came (see render/report_hold.h); a report that could not be held is kept.
// Only regular files and links are deleted. A report that could not be opened has nothing
// to keep. The held handle is closed on every path.
void DisposeReport(PrintJob *job) {
    if (!job->scratch || job->report_file == HFILE_ERROR) {
        ReleaseHeldReport(job);
        if (job->scratch) DebugPrintf("Keeping %s: it was not printed\n", job->report_name);
        return;
    }
    if (!job->printed) {
        ReleaseHeldReport(job);
        KeepReport(job, job->keep_cause[0] ? job->keep_cause : "it was not printed whole");
        return;
    }
    if (!job->report_held) {
        std::error_code error;
        std::filesystem::file_status status =
            std::filesystem::symlink_status(job->report_name, error);
        if (!error && !std::filesystem::is_regular_file(status) &&
            !std::filesystem::is_symlink(status)) {
            RemoveIfFile(job->report_name);  // logs why it stays
            OutcomeKept(job->report_name, "it is not a regular file, and only files are deleted");
            return;
        }
        DebugPrintf("Keeping %s: %s\n", job->report_name, job->keep_cause);
        OutcomeKept(job->report_name, job->keep_cause[0] ? job->keep_cause : "it was not held");
        return;
    }
    // A job the spooler still holds may yet fail: the report waits for its end. It is let go
    // meanwhile and held again for its deletion, which then makes the same checks.
    if (DeferUntilPrinted(job)) {
        NoteWaitingReport(job->report_name);
        ReleaseHeldReport(job);
        return;
    }
    char cause[KEEP_CAUSE_SIZE];
    if (!DeleteHeldReport(job, cause, sizeof cause)) {
        DebugPrintf("Keeping %s: %s\n", job->report_name, cause);
        OutcomeKept(job->report_name, cause);
        return;
    }
    if (job->config_name[0]) RemoveIfFile(job->config_name);
}

// Reports whose deletion waits for their spooler job, with what each looked like when it was
// let go: one that changed during the wait is kept.
struct WaitingReport {
    std::string name;
    ReportStamp stamp;
};
static std::vector<WaitingReport> waiting_reports;

static void NoteWaitingReport(const char *report) {
    waiting_reports.push_back({report, TakeReportStamp(report)});
}

// Deletes a report whose job printed, and its configuration file ("" when none): only when
// it is unchanged since it was let go, and, held again, is still the file under its name with
// nobody writing it. Any other is kept, and stderr and the log say why.
static void RemoveReport(const char *report, const char *config) {
    for (const WaitingReport &w : waiting_reports) {
        if (w.name != report) continue;
        if (ReportStampChanged(w.stamp, TakeReportStamp(report))) {
            DebugPrintf("Keeping %s: it changed while its job was in the queue\n", report);
            OutcomeBegin(report);
            OutcomeKept(report, "it changed while its job was in the queue");
            return;
        }
    }
    PrintJob held;
    InitPrintJob(&held);
    held.report_name = report;
    held.scratch = 1;
    char cause[KEEP_CAUSE_SIZE];
    OutcomeBegin(report);
    if (!HoldReport(&held)) {
        const char *why = held.keep_cause[0] ? held.keep_cause : "it could not be held";
        DebugPrintf("Keeping %s: %s\n", report, why);
        OutcomeKept(report, why);
        return;
    }
    if (!DeleteHeldReport(&held, cause, sizeof cause)) {
        DebugPrintf("Keeping %s: %s\n", report, cause);
        OutcomeKept(report, cause);
        return;
    }
    if (config[0]) RemoveIfFile(config);
}
