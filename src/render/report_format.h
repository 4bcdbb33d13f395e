// The report stage for reports written for a printer language: between the line reader and
// the overstrike decoder, it takes the printer's text-mode commands out of each line and
// turns what they ask for into what the composer already knows how to print: bold and
// underline become overstrike, pitch and line spacing become the report's grid.
#pragma once

#include "job/print_job.h"

// The job's `format` values. Auto is resolved to one of the others before printing.
const BYTE FORMAT_TEXT = 0;
const BYTE FORMAT_PCL = 1;
const BYTE FORMAT_ESCP = 2;
const BYTE FORMAT_AUTO = 3;

// A line the stage hands on: every text byte may grow into "c BS c BS _" (bold and
// underlined), so 5 bytes per byte of a 512-byte line.
const int FORMAT_LINE_SIZE = 5 * 512;

// The parser and the printer state it keeps from one line to the next (a command may be split
// across lines by the reader). Pitches are in hundredths of characters per inch, line
// spacings in hundredths of lines per inch.
struct FormatStage {
    BYTE format;  // FORMAT_PCL or FORMAT_ESCP; FORMAT_TEXT hands lines on unchanged
    int state;
    // The command being parsed.
    char command;   // ESC/P: the command byte; PCL: the parameterized character
    char group;     // PCL: the group character
    int params[8];  // ESC/P: the parameter bytes gathered so far
    int wanted;     // ESC/P: how many parameter bytes the command takes
    int got;        // ESC/P: how many have come
    long value100;  // PCL: the value field, times 100
    bool negative;  // PCL: the value field's sign
    int decimals;   // PCL: digits after the point so far (-1: no point yet)
    long skip;      // data bytes still to drop
    int resume;     // the state after the data bytes
    // The printer's state.
    BYTE bold, double_strike, underline, condensed;
    int base_cpi100;    // ESC/P: 10, 12 or 15 cpi before condensed printing
    int cpi100;         // the pitch now in effect
    int widest_cpi100;  // the highest pitch in effect for a printed character; 0: none set
    int lpi100;         // the line spacing asked for last; 0: none asked for
};

// Starts a report: the printer's power-on state (10 cpi, 6 lines per inch, plain text).
void FormatStageStart(FormatStage *stage, BYTE format);

// Takes the commands out of the `count` bytes of `line` and writes the text to print into
// `out` (FORMAT_LINE_SIZE bytes), bold and underline as overstrike. Returns the count of
// bytes written; the line's final 0 byte (a line feed in normal mode) is kept as the last.
int FormatLine(FormatStage *stage, const char *line, int count, char *out);

// What a report looks like from its bytes: a report for PCL starts with ESC E or holds
// ESC & or ESC ( sequences, one for ESC/P starts with ESC @. Fed the report's lines in order.
struct FormatSniffer {
    long bytes_seen;
    bool starts_pcl, starts_escp, pcl_sequence, escape_seen;
    bool after_escape;
};
void SniffLine(FormatSniffer *sniffer, const char *line, int count);
// FORMAT_PCL, FORMAT_ESCP or FORMAT_TEXT.
BYTE SniffedFormat(const FormatSniffer *sniffer);

// "PCL", "ESC/P" or "text".
const char *FormatName(BYTE format);
