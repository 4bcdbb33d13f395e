// Print to file: see print_to_file.h.
#include "printer/print_to_file.h"

#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"

#if defined(_WIN32)

bool PrintToFileChosen(DWORD dialog_flags) { return (dialog_flags & PD_PRINTTOFILE) != 0; }

namespace {

// The extension of the printer's own output: a driver that takes PostScript passed through
// writes PostScript; any other printer's bytes are the printer's language, ".prn".
const char *PrinterExtension(HDC dc) {
    int escape = POSTSCRIPT_PASSTHROUGH;
    bool postscript = Escape(dc, QUERYESCSUPPORT, sizeof escape, (LPCSTR)&escape, nullptr) > 0;
    return postscript ? "ps" : "prn";
}

// Splits the report's name into its folder (empty for the current folder) and its stem
// (the name without folder and extension), each cut to its buffer.
void SplitReportName(const char *report, char *folder, size_t folder_size, char *stem,
                     size_t stem_size) {
    const char *name = report;
    for (const char *p = report; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    snprintf(folder, folder_size, "%.*s", (int)(name - report), report);
    const char *dot = strrchr(name, '.');
    int length = dot && dot != name ? (int)(dot - name) : (int)strlen(name);
    snprintf(stem, stem_size, "%.*s", length, name);
}

}  // namespace

bool AskPrintFile(const PrintJob *job, HDC dc, char *output) {
    char folder[PRINT_FILE_NAME_SIZE];
    char stem[PRINT_FILE_NAME_SIZE];
    SplitReportName(job->report_name, folder, sizeof folder, stem, sizeof stem);
    const char *extension = PrinterExtension(dc);
    snprintf(output, PRINT_FILE_NAME_SIZE, "%s.%s", stem, extension);
    char filter[64];
    int n = snprintf(filter, sizeof filter, "Printer output (*.%s)%c*.%s%cAll files (*.*)%c*.*%c",
                     extension, 0, extension, 0, 0, 0);
    filter[n < (int)sizeof filter ? n : (int)sizeof filter - 1] = 0;
    OPENFILENAMEA dialog;
    memset(&dialog, 0, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = output;
    dialog.nMaxFile = PRINT_FILE_NAME_SIZE;
    dialog.lpstrInitialDir = folder[0] ? folder : nullptr;
    dialog.lpstrTitle = "Print to File";
    dialog.lpstrDefExt = extension;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN |
                   OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetSaveFileNameA(&dialog)) {
        DebugPrintf("Printing %s to the file %s\n", job->report_name, output);
        return true;
    }
    DWORD error = CommDlgExtendedError();
    if (error)
        DebugPrintf("The Save dialog for %s failed: error %lu\n", job->report_name,
                    (unsigned long)error);
    else
        DebugPrintf("Print to file cancelled: %s is not printed\n", job->report_name);
    output[0] = 0;
    return false;
}

#else

bool PrintToFileChosen(DWORD) { return false; }

bool AskPrintFile(const PrintJob *, HDC, char *output) {
    output[0] = 0;
    return false;
}

#endif
