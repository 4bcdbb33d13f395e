// What a report file looked like when it was opened, so that a report that changed while it
// printed (a host still writing it) is not taken for printed.
#pragma once

#include <cstdint>
#include <filesystem>

struct ReportStamp {
    bool known;  // the file could be examined (a regular file)
    uintmax_t size;
    std::filesystem::file_time_type modified;
};

// The size and modification time of the report file `name` now; `known` is false when it is
// not a regular file or cannot be examined.
ReportStamp TakeReportStamp(const char *name);
// True when the two stamps differ: the file grew, shrank, was rewritten, or vanished.
bool ReportStampChanged(const ReportStamp &before, const ReportStamp &after);
