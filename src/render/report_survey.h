// A look at the whole report before it prints: its widest line and, for a report written for
// a printer language, its format, pitch and line spacing. The report is read to its end and
// then opened again from its start; one that cannot be read twice (a pipe) is read into a
// private temporary copy, which is printed instead. On Linux the copy has no name while it
// is read: it goes with the process, however the process ends.
#pragma once

#include "job/print_job.h"

const int SURVEY_TEMP_NAME_SIZE = 4096;

struct ReportSurvey {
    BYTE format;        // FORMAT_TEXT, FORMAT_PCL or FORMAT_ESCP
    int widest;         // columns of the widest printed line, trailing blanks not counted
    int widest_cpi100;  // the highest pitch the report prints at (hundredths of cpi); 0: none
    int lpi100;         // the line spacing the report asks for; 0: none
    char temp_name[SURVEY_TEMP_NAME_SIZE];  // the private copy to delete; empty when none
    char again[SURVEY_TEMP_NAME_SIZE];      // the name the report is opened again by
};

// Reads job->report_file to its end, the lines taken as the line reader takes them and
// through the report stage of `format` (FORMAT_AUTO: the format the report's bytes show).
// Leaves job->report_file open at the report's start. False when the report could not be
// read or opened again (logged; job->report_file is then HFILE_ERROR or still open for the
// caller to close).
bool SurveyReport(PrintJob *job, BYTE format, ReportSurvey *survey);

// Deletes the private copy, if any. Call once the report file is closed.
void EndSurvey(ReportSurvey *survey);

// Columns a decoded line takes on the page: its length without trailing blanks.
int PrintedWidth(const char *text);
