// The one record that carries a print job through the program: the settings gathered from
// the options and the state of the report file that is printing now. One per run, created
// and zeroed by the argument loop, never reset between report files.
#pragma once

#include "platform/windows_services.h"

// Capacities of the text fields, terminator included.
const int PRINTER_ID_SIZE = 100;
const int FORM_ID_SIZE = 32;    // the device mode's form name holds as much
const int FONT_NAME_SIZE = 32;  // a LOGFONTA face name holds as much
// The job keeps its own copy of the configuration file name: names up to the platform's path
// limit (PATH_MAX, 4096 bytes with the terminator) fit; a longer one is refused whole.
const int CONFIG_NAME_SIZE = 4096;
const int KEEP_CAUSE_SIZE = 256;  // a longer cause is cut: it is only words for the user

struct PrintJob {
    const char *report_name;             // the argument's own text; valid for the whole run
    char config_name[CONFIG_NAME_SIZE];  // most recent `config` value; empty when none
    HFILE report_file;  // open report file; 0 before the first, HFILE_ERROR after a failed open
    BYTE scratch;       // delete the report (and config file) after printing
    BYTE ruler;
    char printer_id[PRINTER_ID_SIZE];  // empty: the default printer
    char form_id[FORM_ID_SIZE];
    int32_t copies;             // 1 by default
    int32_t width;              // tenths of a millimetre; 0 = not given
    int32_t length;             // tenths of a millimetre; 0 = not given
    int16_t orientation;        // DMORIENT_PORTRAIT (1) or DMORIENT_LANDSCAPE (2)
    BYTE orientation_given;     // an option set the orientation (else the printer's default)
    int16_t pitch;              // points; 0 = the printer's default font size
    BYTE pitch_fit;             // pitch=fit: the character size that fits the widest line
    BYTE format;                // the report's printer language: FORMAT_TEXT, _PCL, _ESCP, _AUTO
    char font[FONT_NAME_SIZE];  // empty: the printer's default face
    BYTE collate;
    BYTE interactive;
    int16_t source;  // DMBIN_ code; 0 = not given
    BYTE oem;
    BYTE ansi;
    HDC printer_dc;  // not null only while a report prints
    BYTE raw;
    BYTE no_windows;
    BYTE format_text;  // -format=text: a file that is not a report prints as text all the same
    // Not a setting: whether the last report was printed to its end (the document ended, the
    // user did not cancel, every byte was read and the file did not change meanwhile). The
    // disposition deletes only a printed report.
    BYTE printed;
    BYTE read_failed;  // a read of the report failed: what printed is not all of it
    // Not a setting: the file the print dialog's "Print to file" sends this report's
    // document to; empty when it goes to the printer.
    char output_file[260];
    // With SCRATCH: report_file was opened by CreateFileA with DELETE access and no write
    // sharing, and stays open after printing until the disposition deletes through it.
    BYTE report_held;
    // Why the report must be kept, in words, when it is known before the disposition (a
    // writer held it at the open, no lease could be had); empty otherwise.
    char keep_cause[KEEP_CAUSE_SIZE];
    // The spooler's job of the last report (StartDoc's result; 0 when none) and the printer it
    // went to ("" when the spooler cannot be asked about it): SCRATCH deletes the report only
    // once that job printed.
    int32_t spool_job;
    char spool_printer[PRINTER_ID_SIZE];
};

// Zeroes the job, then copies = 1 and orientation = portrait.
void InitPrintJob(PrintJob *job);
