// The page composer: prints one report file on the printer that the set-up chose, on a fixed
// grid of lines and character columns, with the progress dialog up while it prints.
#include "render/page_composer.h"

#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "diag/system_text.h"
#include "diag/disk_files.h"
#include "diag/file_names.h"
#include "diag/message_boxes.h"
#include "diag/spool_check.h"
#include "job/report_outcome.h"
#include "job/startup.h"
#include "printer/printer_setup.h"
#include "render/abort_dialog.h"
#include "render/line_reader.h"
#include "render/overstrike.h"
#include "render/print_outcome.h"
#include "render/report_format.h"
#include "render/report_kind.h"
#include "render/report_hold.h"
#include "render/report_stamp.h"
#include "render/report_survey.h"
#include "render/run_output.h"

namespace {

const int REPORT_LINE_SIZE = 512;
const int STATUS_TEXT_SIZE = 100;  // with its terminator; a longer text is cut
const int STATUS_CONTROL_ID = 100;
const int FACE_NAME_SIZE = 32;  // LF_FACESIZE

// Indexes of report_fonts, in the order the run output selects them.
const int FONT_COUNT = 4;
const LONG font_weights[FONT_COUNT] = {FW_NORMAL, FW_BOLD, FW_NORMAL, FW_BOLD};
const BYTE font_underlines[FONT_COUNT] = {0, 0, 1, 1};

// State of one PrintReport call; the buffers are reused for every line.
struct Composer {
    PrintJob *job;
    int char_width;      // device units per character column
    int line_height;     // device units from one line to the next
    int lines_per_page;  // whole lines that fit the printable height
    int line_number;     // index of the next line on the open page
    int page_number;     // last page started, from 1
    bool page_open;
    bool abandoned;            // the user cancelled and the document was given up after a page
    char failure[80];          // the printing call that failed and its result; "" when none
    int job_id;                // what StartDoc returned
    long turns_at_page_start;  // abort_turns when the open page was started
    // The report as printed: its format, what the look before printing found, and the lines
    // that did not fit the page's columns.
    BYTE format;
    bool surveyed;
    ReportSurvey survey;
    FormatStage stage;
    FormatSniffer sniffer;  // format text: does the report look like one for a printer?
    int columns;            // whole character columns across the printable width
    int cut_lines;          // lines wider than `columns`
    int widest_cut;         // the widest of them
    char line[REPORT_LINE_SIZE];
    char staged[FORMAT_LINE_SIZE + 1];
    char text[DECODE_BUFFER_SIZE];
    BYTE attributes[DECODE_BUFFER_SIZE];
    char status_text[STATUS_TEXT_SIZE];
};

const int PLACE_SIZE = 4200;  // a path up to the system's limit, or a queue and its job

// Tells the log and the user (the report's outcome line, on stderr) that the report is not
// printed, and why. The report itself is left as it is.
void RefuseReport(PrintJob *job, const char *why) {
    DebugPrintf("Not printing %s: %s\n", job->report_name, why);
    SayNotPrinted(job, why);
}

// A file that is no report (a PDF, an image, a program) is refused rather than printed as
// pages of binary garbage, unless -raw sends its bytes to the printer or -format=text asks
// for it as text all the same.
bool RefuseNonText(PrintJob *job) {
    if (job->raw || job->format_text) return false;
    const char *kind = ReportKindOfFile(job->report_name);
    if (!kind) return false;
    char why[160];
    snprintf(why, sizeof why,
             "it is %s, not a text report (-raw sends it to the printer as it is, "
             "-format=text prints it as text)",
             kind);
    RefuseReport(job, why);
    return true;
}

// Opens the report for reading. False (and one log line with the system's error code) when
// it cannot be opened; then nothing else has been taken. The debug log is never read as a
// report: it would grow with every line printed from it and never end. A file in use (the
// call trace, which grows the same way) is refused by the open itself. A report to be deleted
// afterwards is held (see report_hold.h); one that cannot be held is printed all the same and
// kept.
bool OpenReport(PrintJob *job) {
    if (DebugLogIsFile(job->report_name)) {
        job->report_file = HFILE_ERROR;
        RefuseReport(job, "it is the debug log");
        return false;
    }
    if (NamesDevice(job->report_name)) {
        job->report_file = HFILE_ERROR;
        OutcomeNotPrinted(job->report_name,
                          "it names a device, not a disk file (a file of that name is reached "
                          "through its \\\\?\\ path)");
        return false;
    }
    if (job->scratch && HoldReport(job)) return true;
    job->report_file = OpenForReading(job->report_name);
    if (job->report_file != HFILE_ERROR) return true;
    DWORD error = GetLastError();
    DebugPrintf("lopen(%s) failed because of error %d\n", job->report_name, (int)error);
    if (error == ERROR_SHARING_VIOLATION)
        RefuseReport(job, "the file is in use (the call trace, or another program's file)");
    else
        SayOpenFailed(job, error);
    return false;
}

// A document that ended holds the whole report only when every read succeeded and the file
// is as it was when it was opened (a host still writing it changes its size or time). Other
// reports count as not printed, and the log says why.
bool ReportPrintedWhole(PrintJob *job, const ReportStamp &opened) {
    if (job->read_failed) {
        DebugPrintf("Reading %s failed: the report was not printed whole\n", job->report_name);
        NoteKeepCause(job, "a read of it failed, so not all of it was printed");
        return false;
    }
    if (ReportStampChanged(opened, TakeReportStamp(job->report_name))) {
        DebugPrintf("%s changed while it printed: the report was not printed whole\n",
                    job->report_name);
        NoteKeepCause(job, "it changed while it printed");
        return false;
    }
    return true;
}

// Raw printing needs the PASSTHROUGH escape. A printer without it prints the report as text,
// and the flag stays cleared for later files. Runs before the first line is read, so the
// line reader and the run output see the cleared flag.
void CheckPassthrough(PrintJob *job) {
    if (!job->raw) return;
    int escape = PASSTHROUGH;
    if (Escape(job->printer_dc, QUERYESCSUPPORT, sizeof escape, (LPCSTR)&escape, nullptr) != 0)
        return;
    DebugPrintf("PASSTHROUGH not supported, ignoring -raw flag\n");
    job->raw = 0;
}

// The font the report asks for: the printer's default font, resized to `pitch` points when a
// pitch is given, in the face `font` when one is named, for the characters of the system's
// code page. The default font's pitch-and-family byte is copied as it is.
void FillLogFont(PrintJob *job, const TEXTMETRICA *defaults, LOGFONTA *font) {
    memset(font, 0, sizeof *font);
    if (job->pitch != 0) {
        font->lfHeight = -MulDiv(job->pitch, GetDeviceCaps(job->printer_dc, LOGPIXELSY), 72);
        font->lfWidth = 0;
    } else {
        font->lfHeight = defaults->tmHeight;
        font->lfWidth = defaults->tmAveCharWidth;
    }
    // The system's code page, not always Windows-1252: a Cyrillic Windows prints Cyrillic.
    font->lfCharSet = DEFAULT_CHARSET;
    font->lfPitchAndFamily = defaults->tmPitchAndFamily;
    // Both buffers hold 32 bytes with the terminator, as the job's field does.
    if (job->font[0] != 0) {
        snprintf(font->lfFaceName, FACE_NAME_SIZE, "%s", job->font);
    } else {
        GetTextFaceA(job->printer_dc, FACE_NAME_SIZE, font->lfFaceName);
    }
}

// The metrics of `font` as the printer realises it; the device context's font is put back.
TEXTMETRICA RealisedMetrics(HDC dc, const LOGFONTA *font) {
    TEXTMETRICA metrics = {};
    HFONT probe = CreateFontIndirectA(font);
    HGDIOBJ previous = SelectObject(dc, probe);
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    DeleteObject(probe);
    return metrics;
}

// The character width the report needs, in device units; 0 when the font may stay as it
// is. With pitch=fit, and for a report for a printer language, the widest line must fit
// the printable width; a report for a printer language also gets the narrowest pitch it
// selects, as the printer would print it.
int NeededCharWidth(const Composer *c) {
    if (!c->surveyed) return 0;
    HDC dc = c->job->printer_dc;
    int needed = 0;
    bool printer_language = c->format != FORMAT_TEXT;
    if ((c->job->pitch_fit || printer_language) && c->survey.widest > 0)
        needed = GetDeviceCaps(dc, HORZRES) / c->survey.widest;
    if (printer_language && c->survey.widest_cpi100 > 0) {
        int pitch_width = MulDiv(GetDeviceCaps(dc, LOGPIXELSX), 100, c->survey.widest_cpi100);
        if (needed == 0 || pitch_width < needed) needed = pitch_width;
    }
    return needed;
}

// Narrows the font to `needed` device units a character, its height in proportion, never
// larger than it was. The printer may round a width up: it is asked again a unit narrower
// until the realised width fits (a few rounds at most).
void NarrowFont(HDC dc, LOGFONTA *font, int needed) {
    if (needed < 1) needed = 1;
    TEXTMETRICA metrics = RealisedMetrics(dc, font);
    if (metrics.tmAveCharWidth <= needed) return;
    LOGFONTA narrow = *font;
    int ask = needed;
    for (int round = 0; round < 8 && ask >= 1; round++, ask--) {
        narrow.lfWidth = ask;
        narrow.lfHeight = MulDiv(metrics.tmHeight, ask, metrics.tmAveCharWidth);
        if (narrow.lfHeight < 1) narrow.lfHeight = 1;
        if (RealisedMetrics(dc, &narrow).tmAveCharWidth <= needed) break;
    }
    DebugPrintf("Character width %d narrowed to %d so that every column fits\n",
                (int)metrics.tmAveCharWidth, (int)narrow.lfWidth);
    *font = narrow;
}

// Makes the four report fonts from the printer's default font, selects the normal one and
// measures the grid with it as the printer realises it. The calls' results are not tested;
// a grid without a line height (no metrics at all) puts every line on a page of its own
// rather than dividing by zero. A report for a printer language that sets its line spacing
// gets that spacing.
void MakeFontsAndGrid(Composer *c) {
    HDC dc = c->job->printer_dc;
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    LOGFONTA font;
    FillLogFont(c->job, &metrics, &font);
    int needed = NeededCharWidth(c);
    if (needed > 0) NarrowFont(dc, &font, needed);
    for (int i = 0; i < FONT_COUNT; i++) {
        font.lfWeight = font_weights[i];
        font.lfUnderline = font_underlines[i];
        report_fonts[i] = CreateFontIndirectA(&font);
    }
    SelectObject(dc, report_fonts[0]);
    metrics = TEXTMETRICA{};
    GetTextMetricsA(dc, &metrics);
    c->char_width = metrics.tmAveCharWidth;
    c->line_height = metrics.tmHeight + metrics.tmExternalLeading;
    if (c->surveyed && c->format != FORMAT_TEXT && c->survey.lpi100 > 0)
        c->line_height = MulDiv(GetDeviceCaps(dc, LOGPIXELSY), 100, c->survey.lpi100);
    c->columns = c->char_width > 0 ? GetDeviceCaps(dc, HORZRES) / c->char_width : 0;
    int height = GetDeviceCaps(dc, VERTRES);
    c->lines_per_page = c->line_height > 0 ? height / c->line_height : 0;
}

// Deletes the report fonts. Called only once the device context is gone, so no font is
// deleted while it is selected into a live device context.
void DeleteFonts() {
    for (int i = 0; i < FONT_COUNT; i++) {
        if (report_fonts[i]) DeleteObject(report_fonts[i]);
        report_fonts[i] = nullptr;
    }
}

// Clears the cancel flag, shows the progress dialog unless the job runs without windows, and
// installs the abort procedure, which also runs without a dialog.
void ShowProgress(PrintJob *job) {
    user_abort = 0;
    DiscardDialogInput();
    if (!job->no_windows)
        progress_dialog = CreateDialogParamA(app_instance, "AbrtDlg", GetFocus(), AbrtDlgP, 0);
    SetAbortProc(job->printer_dc, AbrtProc);
}

// Writes the system's reason for a failed printing call to the debug log, as
// "<call> failed: <text>", so the log tells why the spooler (or print server) refused.
// `error` is the thread's last error, read right after the call.
void LogSpoolReason(const char *call, DWORD error) {
    char text[512];  // a longer text is cut
    bool known = SystemErrorText(error, text, sizeof text);
    DebugPrintf("%s failed: error %lu: %s\n", call, (unsigned long)error, known ? text : "no text");
}

// Takes a printing call's result. A result of 0 or less is a failure whatever the call
// (Wine's spooler gives 0 for every failure, never a negative code): the cause, from the
// thread's last error read before anything else runs, goes to the debug log, the user sees
// the box, and the first failure is kept for the report's outcome line. True when the call
// failed; the caller stops the document there.
bool SpoolFailed(Composer *c, const char *call, int result) {
    DWORD error = GetLastError();
    if (result > 0) return false;
    if (!c->failure[0]) snprintf(c->failure, sizeof c->failure, "%s returned %d", call, result);
    LogSpoolReason(call, error);
    CheckSpoolResult(call, result);
    return true;
}

// Starts the spooler document, named as the report was spelled on the command line. False
// when the spooler refused (the check has told the user, the log tells why).
bool StartDocument(Composer *c) {
    PrintJob *job = c->job;
    int result = StartNamedDoc(job->printer_dc, job->report_name, job->output_file);
    c->job_id = result;
    job->spool_job = result > 0 ? result : 0;
    return !SpoolFailed(c, "StartDoc", result);
}

// Opens the next page: counts it, shows "<report> (page n)" in the dialog and the log, and
// draws the top ruler. False when the spooler refused the page.
bool OpenPage(Composer *c) {
    c->page_number++;
    snprintf(c->status_text, sizeof c->status_text, "%s (page %i)", c->job->report_name,
             c->page_number);
    if (progress_dialog) SetDlgItemTextA(status_dialog, STATUS_CONTROL_ID, c->status_text);
    DebugPrintf("Printing %s\n", c->status_text);
    c->turns_at_page_start = abort_turns;
    if (SpoolFailed(c, "StartPage", StartPage(c->job->printer_dc))) {
        DebugPrintf("StartPage failed - exiting\n");
        return false;
    }
    c->page_open = true;
    DrawRuler(c->job, 0);
    return true;
}

// Gives the progress dialog its messages once a page is out, through the abort procedure,
// when the system did not call it while the page printed (Wine never does): Cancel must work
// all the same. When it says stop, the document is given up as the system gives it up.
void PageDone(Composer *c) {
    if (abort_turns != c->turns_at_page_start) return;  // the system gave it its turns
    if (AbrtProc(c->job->printer_dc, 0)) return;
    AbortDoc(c->job->printer_dc);
    c->abandoned = true;
}

// Ends the open page. False when the spooler refused; `failure` is the log line for that.
bool ClosePage(Composer *c, const char *failure) {
    c->line_number = 0;
    c->page_open = false;
    if (!SpoolFailed(c, "EndPage", EndPage(c->job->printer_dc))) {
        PageDone(c);
        return true;
    }
    DebugPrintf("%s", failure);
    return false;
}

// Counts a decoded line that is wider than the page's columns: the page cuts it.
void CountCutLine(Composer *c) {
    if (c->job->raw || c->columns <= 0) return;
    int width = PrintedWidth(c->text);
    if (width <= c->columns) return;
    c->cut_lines++;
    if (width > c->widest_cut) c->widest_cut = width;
}

// Prints one line that GetLine returned (count bytes, 0 byte behind), through the report
// stage of a printer language, and ends the page when it is full or the line ended with a
// form feed. False on a spooler failure.
bool PrintLine(Composer *c, int count, int status) {
    if (!c->page_open && !OpenPage(c)) return false;
    if (c->format == FORMAT_TEXT && !c->job->raw) SniffLine(&c->sniffer, c->line, count);
    const char *bytes = c->line;
    if (count != 0 && c->format != FORMAT_TEXT) {
        // A line of nothing but printer commands, not ended by a line feed, takes no line.
        count = FormatLine(&c->stage, c->line, count, c->staged);
        c->staged[count] = 0;
        bytes = c->staged;
    }
    if (count != 0) {
        DecodeOverstrike(bytes, count, c->text, c->attributes);
        CountCutLine(c);
        EmitRuns(c->job, c->text, c->attributes, c->line_number * c->line_height, c->char_width);
        c->line_number++;
    }
    if (c->line_number >= c->lines_per_page || status == CTL_FORM_FEED)
        return ClosePage(c, "EndPage failed - exiting\n");
    return true;
}

// The page loop: line by line until the end of the file or the user's Cancel. Form feeds
// before the first page are skipped, so a report does not begin with empty pages. False on a
// spooler failure, after which the document is given up without EndDoc.
bool PrintPages(Composer *c) {
    while (!user_abort) {
        int status = CTL_LINE;
        int count = GetLine(c->job, c->line, REPORT_LINE_SIZE, &status);
        c->line[count] = 0;  // count <= 511: the buffer has room
        // The line as read: an OEM report (translated to ANSI with -ansi) is in the OEM code page.
        DebugPrintfReport(c->job->ansi, "GetLine returned %s\n", c->line);
        if (status == CTL_EOF) {
            DebugPrintf("GetLine found CTL_EOF\n");
            break;
        }
        if (c->page_number == 0 && status == CTL_FORM_FEED && count == 0) {
            DebugPrintf("Skipping initial FORM_FEED\n");
            continue;
        }
        if (!PrintLine(c, count, status)) return false;
    }
    return true;
}

// Finishes the document after the loop: the closing ruler below the last line and the end of
// the open page, then EndDoc; after a Cancel the document is given up instead. The closing
// ruler is drawn only on an open page; outside a page there is nothing to draw on. True when
// the document was ended; a document given up on the user's Cancel is not ended.
bool FinishDocument(Composer *c) {
    if (c->abandoned) return false;
    if (c->page_open) {
        DrawRuler(c->job, c->line_number * c->line_height);
        if (!ClosePage(c, "EndPage (2) failed - exiting\n")) return false;
        if (c->abandoned) return false;  // Cancel pressed while the last page went out
    }
    // Cancel pressed on the last page (before or while it went out) is a cancel as on any
    // other page: the document is given up, not ended.
    if (user_abort) {
        AbortDoc(c->job->printer_dc);
        c->abandoned = true;
        return false;
    }
    return !SpoolFailed(c, "EndDoc", EndDoc(c->job->printer_dc));
}

// Gives back what the file took, whatever led here: the dialog, the device context (which
// cancels a document still open), the report file, and then the fonts.
void CleanUp(PrintJob *job) {
    if (progress_dialog) {
        DestroyWindow(progress_dialog);
        progress_dialog = nullptr;
        DiscardDialogInput();
    }
    if (job->printer_dc) {
        DeleteDC(job->printer_dc);
        job->printer_dc = nullptr;
    }
    // A held report stays open for its deletion through the same handle.
    if (!job->report_held) _lclose(job->report_file);
    DeleteFonts();
}

// A report printed with pitch=fit or in a printer language is looked at whole before it
// prints (its widest line, its format and pitch). With -raw its bytes go to the printer as
// they are, so the format is only named in the log. False when the report could not be read
// for the look.
bool SurveyIfNeeded(Composer *c) {
    PrintJob *job = c->job;
    if (job->raw) {
        if (job->format != FORMAT_TEXT)
            DebugPrintf("Format %s: the raw bytes pass to the printer unchanged\n",
                        job->format == FORMAT_AUTO ? "auto" : FormatName(job->format));
        return true;
    }
    if (!job->pitch_fit && job->format == FORMAT_TEXT) return true;
    if (!SurveyReport(job, job->format, &c->survey)) {
        job->read_failed = 1;
        return false;
    }
    c->surveyed = true;
    c->format = c->survey.format;
    DebugPrintf("%s: format %s, widest line %d columns\n", job->report_name, FormatName(c->format),
                c->survey.widest);
    return true;
}

// After the report: one remark when lines were cut at the page's edge, and one when a text
// report holds printer codes that were printed as text.
void SayRemarks(Composer *c) {
    const char *name = c->job->report_name;
    char remark[200];
    if (c->cut_lines > 0) {
        bool landscape = c->job->orientation == DMORIENT_LANDSCAPE;
        snprintf(remark, sizeof remark, "%d line%s wider than %d columns (up to %d) %s cut; %s",
                 c->cut_lines, c->cut_lines == 1 ? "" : "s", c->columns, c->widest_cut,
                 c->cut_lines == 1 ? "was" : "were",
                 landscape ? "-pitch=fit keeps them"
                           : "-pitch=fit or -orientation=landscape keeps them");
        OutcomeRemark(name, remark);
    }
    BYTE looks = c->format == FORMAT_TEXT ? SniffedFormat(&c->sniffer) : FORMAT_TEXT;
    if (looks != FORMAT_TEXT) {
        snprintf(remark, sizeof remark,
                 "looks like a report for %s %s printer and its escape codes were printed as "
                 "text; -format=auto prints it right",
                 looks == FORMAT_ESCP ? "an" : "a", FormatName(looks));
        OutcomeRemark(name, remark);
    }
}

// Everything from the printer set-up to the end of the document. True when the document was
// ended by EndDoc; the caller cleans up in every case.
bool PrintOpenReport(Composer *c) {
    PrintJob *job = c->job;
    if (!SetupPrinter(job)) {
        snprintf(c->failure, sizeof c->failure, "the print dialog was cancelled");
        return false;
    }
    if (!job->printer_dc) {
        snprintf(c->failure, sizeof c->failure, "the printer could not be opened");
        return false;
    }
    CheckPassthrough(job);
    if (!SurveyIfNeeded(c)) return false;
    FormatStageStart(&c->stage, c->format);
    MakeFontsAndGrid(c);
    ShowProgress(job);
    if (!StartDocument(c)) return false;
    c->line_number = 0;
    c->page_number = 0;
    c->page_open = false;
    if (!PrintPages(c)) return false;
    return FinishDocument(c);
}

// Where the ended document went, from the printer when it can tell (a file's path, a queue
// and its job); else the printer's name and the spooler's job id. Asked before the device
// context is deleted.
void DocumentPlace(const Composer *c, int job_id, char *place, int size) {
    HDC dc = c->job->printer_dc;
    int escape = PELLMARK_DOCUMENT_PLACE;
    int32_t room = size;
    if (Escape(dc, QUERYESCSUPPORT, sizeof escape, (LPCSTR)&escape, nullptr) > 0 &&
        Escape(dc, PELLMARK_DOCUMENT_PLACE, sizeof room, (LPCSTR)&room, place) > 0)
        return;
    snprintf(place, size, "%s (job %d)", c->job->printer_id[0] ? c->job->printer_id : "the printer",
             job_id);
}

// Says what became of a report that was opened: cancelled, failed, or printed and where.
// A report printed but not whole (a read failed, it changed meanwhile) is left to the
// disposition's line: the log already says why.
void SayOutcome(const Composer *c, bool ended, bool whole, const char *place) {
    if (user_abort || c->abandoned) {
        SayCancelled(c->job);
    } else if (!ended) {
        SayNotPrinted(c->job, c->failure[0] ? c->failure : "printing failed");
    } else if (whole) {
        SayPrinted(c->job, c->page_number, place);
    } else if (!c->job->scratch) {
        char why[PLACE_SIZE + 80];
        snprintf(why, sizeof why, "only in part, to %s: it was not read whole", place);
        SayNotPrinted(c->job, why);
    }
}

}  // namespace

// Prints the report named by job->report_name. Every outcome is told by the debug log, a
// message box or the printer set-up, and in one line by the report's outcome. The report
// counts as printed only when its document was ended, the user did not cancel and the whole
// report went into it; the disposition keeps any other report. A file that is no text report
// is refused before any printer is chosen.
void PrintReport(PrintJob *job) {
    job->printed = 0;
    job->read_failed = 0;
    job->report_held = 0;
    job->keep_cause[0] = 0;
    OutcomeBegin(job->report_name);
    job->spool_job = 0;
    job->spool_printer[0] = 0;
    if (!OpenReport(job)) return;
    if (RefuseNonText(job)) {
        _lclose(job->report_file);
        return;
    }
    ReportStamp opened = TakeReportStamp(job->report_name);
    Composer composer = {};
    composer.job = job;
    bool ended = PrintOpenReport(&composer);
    char place[PLACE_SIZE] = "";
    if (ended) DocumentPlace(&composer, composer.job_id, place, sizeof place);
    CleanUp(job);
    EndSurvey(&composer.survey);
    SayRemarks(&composer);
    bool whole = ended && user_abort == 0 && ReportPrintedWhole(job, opened);
    if (user_abort != 0) {
        NoteKeepCause(job, "printing it was cancelled");
    } else if (!ended) {
        char why[KEEP_CAUSE_SIZE];
        snprintf(why, sizeof why, "its document was not completed (%s)",
                 composer.failure[0] ? composer.failure : "printing failed");
        NoteKeepCause(job, why);
    }
    job->printed = whole ? 1 : 0;
    // A report to be deleted that did not print is kept: the disposition's line says so and
    // why, once, in place of the line that it was not printed.
    if (!job->scratch || whole) SayOutcome(&composer, ended, whole, place);
}
