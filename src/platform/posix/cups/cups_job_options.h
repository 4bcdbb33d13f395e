// The IPP job attributes for a job's settings, apart so they can be checked without a
// scheduler.
#pragma once

#include <cups/cups.h>

#include <cstddef>

#include "cups/cups_client.h"

// The self-describing media name ("iso_a4_210x297mm") of the paper the options ask for, from
// libcups' table of sizes. False when the options name no paper.
bool cups_media_name(const CupsJobOptions *opt, char *out, size_t size);

// Adds copies, collation, media, orientation-requested and the tray (media-source inside
// media-col) to *options (a libcups option array, freed with cupsFreeOptions), replacing
// options of the same names, and returns the new option count.
int cups_job_attributes(const CupsJobOptions *opt, cups_option_t **options);

// The DMBIN_ code of a media-source keyword ("manual"), 0 when it has none.
int cups_source_bin(const char *keyword);

// The job name for a document title: UTF-8 as the scheduler requires (a title that is not
// wholly UTF-8 is read as Windows-1252), whole characters only, at most `size` - 1 bytes.
// An empty or null title gives "Untitled".
void cups_job_title(const char *in, char *out, size_t size);

// The size (hundredths of mm) of the paper the options ask for by size, paper code or form
// name. False when they ask for none, or for the destination's own media by its name.
bool cups_job_paper(const CupsJobOptions *opt, int *width_hmm, int *length_hmm);

// For a text-only queue: the text filter's own margins set to none and its page length to the
// most it takes (999 lines) on every page size, so that the report's form feeds alone end the
// sheets: one page of the report is one sheet, with the report's own top and left edge.
// Adds the options to *options (replacing ones of the same names) and returns the count.
int cups_text_page_options(int count, cups_option_t **options);
