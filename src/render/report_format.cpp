// The printer-language report stage: see report_format.h. PCL 5 and ESC/P commands are parsed
// by each language's own syntax, so a command's parameter and data bytes never reach the
// page, whatever the command is; the few that change how text looks are carried out.
#include "render/report_format.h"

#include <cstring>

namespace {

const char ESC = 27;
const char BACKSPACE = 8;

enum State {
    ST_TEXT,
    ST_ESCAPE,     // ESC seen
    ST_PARAMS,     // ESC/P: gathering a command's parameter bytes
    ST_UNTIL_NUL,  // ESC/P: a list ended by a 0 byte
    ST_DATA,       // dropping `skip` data bytes
    ST_PCL_GROUP,  // PCL: parameterized character seen
    ST_PCL_VALUE,  // PCL: in a value field
};

const int CPI_10 = 1000;
const int CPI_12 = 1200;
const int CPI_15 = 1500;
const int CPI_16_67 = 1667;
const int LPI_6 = 600;

void Reset(FormatStage *s) {
    s->bold = s->double_strike = s->underline = s->condensed = 0;
    s->base_cpi100 = CPI_10;
    s->cpi100 = CPI_10;
}

// The pitch ESC/P prints at: condensed printing narrows 10 cpi to 17.14 and 12 cpi to 20.
void UpdateEscpPitch(FormatStage *s) {
    int cpi = s->base_cpi100;
    if (s->condensed && cpi == CPI_10) cpi = 1714;
    if (s->condensed && cpi == CPI_12) cpi = 2000;
    s->cpi100 = cpi;
}

// A pitch a printer can print: from 1 to 100 characters per inch; others leave it as it was.
void SetPitch(FormatStage *s, long cpi100) {
    if (cpi100 >= 100 && cpi100 <= 100 * 100) s->cpi100 = (int)cpi100;
}

void SetLpi(FormatStage *s, long lpi100) {
    if (lpi100 > 0 && lpi100 <= 100 * 100) s->lpi100 = (int)lpi100;
}

// Writes one text byte with the overstrike that gives its look. Control bytes other than the
// backspace and the line's 0 byte carry no look.
int PutText(FormatStage *s, char byte, char *out, int n) {
    out[n++] = byte;
    if ((unsigned char)byte < 32 && byte != '\t') return n;
    if (s->cpi100 > s->widest_cpi100) s->widest_cpi100 = s->cpi100;
    if (s->bold || s->double_strike) {
        out[n++] = BACKSPACE;
        out[n++] = byte;
    }
    if (s->underline) {
        out[n++] = BACKSPACE;
        out[n++] = '_';
    }
    return n;
}

// ---- ESC/P and ESC/P 2 ----

// Parameter bytes taken by ESC c (the byte after ESC): -1 for a list ended by a 0 byte.
// Commands not named take none.
int EscpParameterCount(unsigned char c) {
    switch (c) {
        case '3':
        case 'A':
        case 'C':
        case 'N':
        case 'l':
        case 'Q':
        case '-':
        case 'W':
        case '!':
        case 'J':
        case 'j':
        case 'x':
        case 'k':
        case 't':
        case 'R':
        case 'U':
        case 'p':
        case ' ':
        case 'a':
        case 'r':
        case 'w':
        case 'S':
        case 'q':
        case 's':
        case '/':
        case 'i':
        case '+':
        case 'I':
        case 'm':
        case '%':
        case 'h':
        case 'y':
            return 1;
        case '$':
        case '\\':
        case 'e':
        case 'f':
        case 'c':
        case 'K':
        case 'L':
        case 'Y':
        case 'Z':
            return 2;
        case 'X':
        case ':':
        case '*':
        case '^':
        case '(':
            return 3;
        case '.':
            return 6;
        case 'D':
        case 'B':
            return -1;
        default:
            return 0;
    }
}

// Carries out an ESC/P command whose parameters have all come, and sets up the data bytes
// that follow some of them.
void ApplyEscp(FormatStage *s) {
    const int *p = s->params;
    switch (s->command) {
        case '@':
            Reset(s);
            break;
        case 'E':
            s->bold = 1;
            break;
        case 'F':
            s->bold = 0;
            break;
        case 'G':
            s->double_strike = 1;
            break;
        case 'H':
            s->double_strike = 0;
            break;
        case '-':
            s->underline = (BYTE)(p[0] & 1);
            break;
        case 'P':
            s->base_cpi100 = CPI_10;
            UpdateEscpPitch(s);
            break;
        case 'M':
            s->base_cpi100 = CPI_12;
            UpdateEscpPitch(s);
            break;
        case 'g':
            s->base_cpi100 = CPI_15;
            UpdateEscpPitch(s);
            break;
        case 15:
            s->condensed = 1;
            UpdateEscpPitch(s);
            break;  // ESC SI
        case '0':
            SetLpi(s, 800);
            break;
        case '1':
            SetLpi(s, 7200 / 7);
            break;
        case '2':
            SetLpi(s, LPI_6);
            break;
        case '3':
            if (p[0]) SetLpi(s, 18000L / p[0]);
            break;
        case 'A':
            if (p[0]) SetLpi(s, 6000L / p[0]);
            break;
        case '!':
            s->base_cpi100 = (p[0] & 1) ? CPI_12 : CPI_10;
            s->condensed = (BYTE)((p[0] >> 2) & 1);
            s->bold = (BYTE)((p[0] >> 3) & 1);
            s->double_strike = (BYTE)((p[0] >> 4) & 1);
            s->underline = (BYTE)((p[0] >> 7) & 1);
            UpdateEscpPitch(s);
            break;
        case 'K':
        case 'L':
        case 'Y':
        case 'Z':  // bit images: nL nH columns of one byte
            s->skip = p[0] + 256L * p[1];
            break;
        case '*': {  // ESC * m nL nH: 1, 3 or 6 bytes a column by density
            long columns = p[1] + 256L * p[2];
            s->skip = columns * (p[0] >= 64 ? 6 : p[0] >= 32 ? 3 : 1);
            break;
        }
        case '^':  // ESC ^ m nL nH: 9-pin graphics, two bytes a column
            s->skip = 2L * (p[1] + 256L * p[2]);
            break;
        case '(':  // ESC ( X nL nH and nL + 256 nH bytes
            s->skip = p[1] + 256L * p[2];
            break;
        case '.': {  // ESC . c v h m nL nH: m rows of nL + 256 nH dots
            long dots = p[4] + 256L * p[5];
            s->skip = p[3] * ((dots + 7) / 8);
            break;
        }
    }
}

// ESC/P control codes in the text: condensed on and off; the rest (double width, printer
// select, bell, cancel, delete) carry nothing the page shows and are dropped.
bool EscpControl(FormatStage *s, unsigned char c) {
    switch (c) {
        case 15:
            s->condensed = 1;
            UpdateEscpPitch(s);
            return true;  // SI
        case 18:
            s->condensed = 0;
            UpdateEscpPitch(s);
            return true;  // DC2
        case 7:
        case 11:
        case 14:
        case 17:
        case 19:
        case 20:
        case 24:
        case 127:
            return true;
        default:
            return false;
    }
}

// One byte of an ESC/P report in the given state; writes text to out[n...], returns the new n.
int EscpByte(FormatStage *s, unsigned char c, char *out, int n) {
    switch (s->state) {
        case ST_ESCAPE:
            s->command = (char)c;
            s->got = 0;
            s->skip = 0;
            s->wanted = c == 'b' ? -2 : EscpParameterCount(c);
            if (s->wanted == -1 || s->wanted == -2) {
                s->state = s->wanted == -1 ? ST_UNTIL_NUL : ST_PARAMS;
                if (s->wanted == -2) s->wanted = 1;  // ESC b n, then a list
                return n;
            }
            if (s->wanted == 0) {
                ApplyEscp(s);
                s->state = ST_TEXT;
                return n;
            }
            s->state = ST_PARAMS;
            return n;
        case ST_PARAMS:
            s->params[s->got++] = c;
            // ESC C 0 n: page length in inches takes one byte more.
            if (s->command == 'C' && s->got == 1 && c == 0) s->wanted = 2;
            if (s->got < s->wanted) return n;
            if (s->command == 'b') {
                s->state = ST_UNTIL_NUL;
                return n;
            }
            ApplyEscp(s);
            s->resume = ST_TEXT;
            s->state = s->skip > 0 ? ST_DATA : ST_TEXT;
            return n;
        case ST_UNTIL_NUL:
            if (c == 0 || ++s->got > 64) s->state = ST_TEXT;
            return n;
        default:
            if (c == (unsigned char)ESC) {
                s->state = ST_ESCAPE;
                return n;
            }
            if (EscpControl(s, c)) return n;
            return PutText(s, (char)c, out, n);
    }
}

// ---- PCL 5 ----

bool IsPclValueByte(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

void StartPclValue(FormatStage *s) {
    s->value100 = 0;
    s->negative = false;
    s->decimals = -1;
}

void AddPclValueByte(FormatStage *s, unsigned char c) {
    if (c == '-') s->negative = true;
    if (c == '.' && s->decimals < 0) s->decimals = 0;
    if (c < '0' || c > '9') return;
    if (s->decimals < 0) {
        if (s->value100 < 100000000L) s->value100 = s->value100 * 10 + (c - '0') * 100;
    } else if (s->decimals < 2) {
        s->value100 += (c - '0') * (s->decimals == 0 ? 10 : 1);
        s->decimals++;
    }
}

// Carries out one PCL parameterized command: parameterized character, group character,
// value (times 100) and the command's final character in upper case.
void ApplyPcl(FormatStage *s, char final) {
    long v = s->negative ? -s->value100 : s->value100;
    char p = s->command, g = s->group;
    if (p == '(' && g == 's') {
        if (final == 'H') SetPitch(s, v);              // pitch in characters per inch
        if (final == 'B') s->bold = v >= 100 ? 1 : 0;  // stroke weight: 0 medium, 3 bold
    }
    if (p == '&' && g == 'd') {
        if (final == 'D') s->underline = 1;
        if (final == '@') s->underline = 0;
    }
    if (p == '&' && g == 'l') {
        if (final == 'D' && v > 0) SetLpi(s, v);
        if (final == 'C' && v > 0) SetLpi(s, 48L * 100 * 100 / v);  // VMI in 1/48 inch
    }
    if (p == '&' && g == 'k') {
        if (final == 'S') {  // pitch mode
            long mode = v / 100;
            SetPitch(s, mode == 2 ? CPI_16_67 : mode == 4 ? CPI_12 : CPI_10);
        }
        if (final == 'H' && v > 0) SetPitch(s, 120L * 100 * 100 / v);  // HMI in 1/120 inch
    }
    // Commands followed by data bytes: downloads and raster data end in W, transparent
    // print data is ESC & p # X.
    long count = v > 0 ? v / 100 : 0;
    if (final == 'W' || (p == '&' && g == 'p' && final == 'X')) s->skip = count;
}

// Ends one command of a PCL sequence; `more` when the final character was lower case and
// the sequence goes on with another command of the same group.
void EndPclCommand(FormatStage *s, unsigned char c, bool more) {
    ApplyPcl(s, (char)(more ? c - 32 : c));
    s->resume = more ? ST_PCL_VALUE : ST_TEXT;
    s->state = s->skip > 0 ? ST_DATA : s->resume;
    StartPclValue(s);
}

int PclByte(FormatStage *s, unsigned char c, char *out, int n) {
    switch (s->state) {
        case ST_ESCAPE:
            if (c >= 33 && c <= 47) {  // parameterized character
                s->command = (char)c;
                s->group = 0;
                StartPclValue(s);
                s->state = ST_PCL_GROUP;
                return n;
            }
            if (c == 'E') Reset(s);  // printer reset
            s->state = ST_TEXT;      // a two-character command, or a stray ESC: both go
            return n;
        case ST_PCL_GROUP:
            if (c >= 96 && c <= 126) {
                s->group = (char)c;
                s->state = ST_PCL_VALUE;
                return n;
            }
            s->state = ST_PCL_VALUE;  // no group character (ESC % -12345 X)
            return PclByte(s, c, out, n);
        case ST_PCL_VALUE:
            if (IsPclValueByte(c)) {
                AddPclValueByte(s, c);
                return n;
            }
            if (c >= 96 && c <= 126) {
                EndPclCommand(s, c, true);
                return n;
            }
            if (c >= 64 && c <= 94) {
                EndPclCommand(s, c, false);
                return n;
            }
            s->state = ST_TEXT;  // not PCL syntax: the sequence ends, the byte is text
            return PclByte(s, c, out, n);
        default:
            if (c == (unsigned char)ESC) {
                s->state = ST_ESCAPE;
                return n;
            }
            if (c == 14 || c == 15) return n;  // SO, SI: primary and secondary font
            return PutText(s, (char)c, out, n);
    }
}

}  // namespace

void FormatStageStart(FormatStage *stage, BYTE format) {
    memset(stage, 0, sizeof *stage);
    stage->format = format;
    stage->state = ST_TEXT;
    Reset(stage);
}

// A job-language command (at a line's start, or behind the universal exit) runs to the end
// of its line and is no text either.
static bool IsPjlCommand(const char *bytes, int left) {
    return left >= 4 && memcmp(bytes, "@PJL", 4) == 0;
}

int FormatLine(FormatStage *stage, const char *line, int count, char *out) {
    if (stage->format != FORMAT_PCL && stage->format != FORMAT_ESCP) {
        memcpy(out, line, count);
        return count;
    }
    int n = 0;
    for (int i = 0; i < count; i++) {
        unsigned char c = (unsigned char)line[i];
        if (stage->state == ST_DATA) {
            if (--stage->skip <= 0) stage->state = stage->resume;
            continue;
        }
        if (stage->format == FORMAT_PCL && stage->state == ST_TEXT &&
            IsPjlCommand(line + i, count - i))
            break;
        n = stage->format == FORMAT_PCL ? PclByte(stage, c, out, n) : EscpByte(stage, c, out, n);
    }
    // The byte that stood for the line feed ends the line, whatever the commands took.
    if (count > 0 && line[count - 1] == 0 && (n == 0 || out[n - 1] != 0)) out[n++] = 0;
    return n;
}

void SniffLine(FormatSniffer *sniffer, const char *line, int count) {
    for (int i = 0; i < count; i++) {
        char c = line[i];
        long at = sniffer->bytes_seen++;
        if (at == 1 && sniffer->after_escape) {
            sniffer->starts_pcl = c == 'E';
            sniffer->starts_escp = c == '@';
        }
        if (sniffer->after_escape && (c == '&' || c == '(')) sniffer->pcl_sequence = true;
        sniffer->after_escape = c == ESC;
        if (c == ESC) sniffer->escape_seen = true;
    }
}

BYTE SniffedFormat(const FormatSniffer *sniffer) {
    if (sniffer->starts_pcl) return FORMAT_PCL;
    if (sniffer->starts_escp) return FORMAT_ESCP;
    if (sniffer->pcl_sequence) return FORMAT_PCL;
    return FORMAT_TEXT;
}

const char *FormatName(BYTE format) {
    if (format == FORMAT_PCL) return "PCL";
    if (format == FORMAT_ESCP) return "ESC/P";
    return "text";
}
