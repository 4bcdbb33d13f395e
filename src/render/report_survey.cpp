// The look at the whole report before it prints: see report_survey.h.
#include "render/report_survey.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include "diag/debug_log.h"
#include "render/overstrike.h"
#include "render/report_format.h"

namespace {

const int LINE_SIZE = 512;  // as the composer's: at most 511 bytes of line
const int CHUNK_SIZE = 4096;

// The report's lines as the line reader cuts them (CR dropped, LF stored as 0, FF ends the
// line, 511 bytes at most), each measured through the report stage.
struct Measure {
    FormatStage stage;
    FormatSniffer sniffer;
    char line[LINE_SIZE];
    int count;
    char staged[FORMAT_LINE_SIZE + 1];
    char text[DECODE_BUFFER_SIZE];
    BYTE attributes[DECODE_BUFFER_SIZE];
    int widest;
};

void EndLine(Measure *m) {
    if (m->count == 0) return;
    m->line[m->count] = 0;
    SniffLine(&m->sniffer, m->line, m->count);
    int n = FormatLine(&m->stage, m->line, m->count, m->staged);
    m->staged[n] = 0;
    if (n > 0) {
        DecodeOverstrike(m->staged, n, m->text, m->attributes);
        int width = PrintedWidth(m->text);
        if (width > m->widest) m->widest = width;
    }
    m->count = 0;
}

void TakeBytes(Measure *m, const char *bytes, int size) {
    for (int i = 0; i < size; i++) {
        char c = bytes[i];
        if (c == '\r') continue;
        if (c == '\f') {
            EndLine(m);
            continue;
        }
        m->line[m->count++] = c == '\n' ? 0 : c;
        if (c == '\n' || m->count == LINE_SIZE - 1) EndLine(m);
    }
}

// Creates a private temporary file (readable and writable by this user only) and returns its
// descriptor, its name in `name`; -1 when none can be made.
int CreatePrivateFile(char *name, size_t size) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return -1;
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
#ifdef _WIN32
        long pid = (long)_getpid();
#else
        long pid = (long)getpid();
#endif
        std::filesystem::path path =
            folder / ("pellmark-report-" + std::to_string(pid) + "-" + std::to_string(serial++));
        snprintf(name, size, "%s", path.string().c_str());
#ifdef _WIN32
        int fd = _open(name, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        int fd = open(name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
#endif
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    name[0] = 0;
    return -1;
}

bool WriteAll(int fd, const char *bytes, int size) {
    while (size > 0) {
#ifdef _WIN32
        int done = _write(fd, bytes, (unsigned)size);
#else
        ssize_t done = write(fd, bytes, (size_t)size);
        if (done < 0 && errno == EINTR) continue;
#endif
        if (done <= 0) return false;
        bytes += done;
        size -= (int)done;
    }
    return true;
}

void CloseFd(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

bool IsRegularFile(const char *name) {
    std::error_code error;
    return std::filesystem::is_regular_file(name, error) && !error;
}

// Reads the open report to its end into the measure, and into `copy` when that is not -1.
// False on a read or write failure.
bool ReadReport(PrintJob *job, Measure *m, int copy) {
    char chunk[CHUNK_SIZE];
    for (;;) {
        UINT got = _lread(job->report_file, chunk, CHUNK_SIZE);
        if (got == (UINT)HFILE_ERROR) {
            DebugPrintf("Reading %s failed: error %d\n", job->report_name, (int)GetLastError());
            return false;
        }
        if (got == 0) break;
        TakeBytes(m, chunk, (int)got);
        if (copy >= 0 && !WriteAll(copy, chunk, (int)got)) {
            DebugPrintf("Copying %s to a temporary file failed\n", job->report_name);
            return false;
        }
    }
    EndLine(m);
    return true;
}

// Where the system lets a file be opened again through its descriptor (Linux's /proc), the
// private copy loses its name at once: a run that is killed leaves nothing behind. Otherwise
// it keeps its name until EndSurvey. Sets survey->again to the name to open it by.
void HideCopy(int fd, ReportSurvey *survey) {
    snprintf(survey->again, sizeof survey->again, "%s", survey->temp_name);
#ifndef _WIN32
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (access(path, R_OK) != 0 || unlink(survey->temp_name) != 0) return;
    snprintf(survey->again, sizeof survey->again, "%s", path);
    survey->temp_name[0] = 0;
#else
    (void)fd;
#endif
}

// Closes the report and opens it again from its start by survey->again. False (logged) when
// it cannot be opened.
bool OpenAgain(PrintJob *job, const ReportSurvey *survey) {
    _lclose(job->report_file);
    job->report_file = _lopen(survey->again, OF_READ);
    if (job->report_file != HFILE_ERROR) return true;
    DebugPrintf("lopen(%s) failed because of error %d\n", survey->again, (int)GetLastError());
    return false;
}

// Reads the report (into `copy` when that is not -1), settles an auto format, measures it
// in its format and leaves it open again at its start.
bool MeasureAndReopen(PrintJob *job, BYTE format, ReportSurvey *survey, int copy) {
    static Measure m;  // 6 KB of buffers: not on the stack
    memset(&m, 0, sizeof m);
    // Auto is settled by the whole report; the widest line is then measured in that format
    // on a second reading, so auto reads the report's bytes through the plain text stage
    // first only to sniff them.
    FormatStageStart(&m.stage, format == FORMAT_AUTO ? FORMAT_TEXT : format);
    if (!ReadReport(job, &m, copy) || !OpenAgain(job, survey)) return false;
    survey->format = format == FORMAT_AUTO ? SniffedFormat(&m.sniffer) : format;
    if (format == FORMAT_AUTO && survey->format != FORMAT_TEXT) {
        memset(&m, 0, sizeof m);
        FormatStageStart(&m.stage, survey->format);
        if (!ReadReport(job, &m, -1) || !OpenAgain(job, survey)) return false;
    }
    survey->widest = m.widest;
    survey->widest_cpi100 = m.stage.widest_cpi100;
    survey->lpi100 = m.stage.lpi100;
    return true;
}

}  // namespace

int PrintedWidth(const char *text) {
    int n = (int)strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) n--;
    return n;
}

bool SurveyReport(PrintJob *job, BYTE format, ReportSurvey *survey) {
    memset(survey, 0, sizeof *survey);
    int copy = -1;
    if (IsRegularFile(job->report_name)) {
        snprintf(survey->again, sizeof survey->again, "%s", job->report_name);
    } else {
        copy = CreatePrivateFile(survey->temp_name, sizeof survey->temp_name);
        if (copy < 0) {
            DebugPrintf("No temporary file to read %s twice\n", job->report_name);
            return false;
        }
        HideCopy(copy, survey);
    }
    bool done = MeasureAndReopen(job, format, survey, copy);
    // The copy's own descriptor goes once the report is open again by its own.
    if (copy >= 0) CloseFd(copy);
    return done;
}

void EndSurvey(ReportSurvey *survey) {
    if (survey->temp_name[0]) remove(survey->temp_name);
    survey->temp_name[0] = 0;
}
