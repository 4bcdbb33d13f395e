// What a report file looked like when it was opened: see report_stamp.h.
#include "render/report_stamp.h"

#include <system_error>

#include "diag/file_names.h"

ReportStamp TakeReportStamp(const char *name) {
    ReportStamp stamp = {};
    std::error_code error;
    std::filesystem::path path = FileNamePath(name);
    // Each failed step returns the stamp as it stands, with known still false; a size read before
    // a failed time lookup stays in it, but ReportStampChanged never looks at it then.
    if (!std::filesystem::is_regular_file(path, error) || error) return stamp;
    stamp.size = std::filesystem::file_size(path, error);
    if (error) return stamp;
    stamp.modified = std::filesystem::last_write_time(path, error);
    stamp.known = !error;
    return stamp;
}

bool ReportStampChanged(const ReportStamp &before, const ReportStamp &after) {
    // Two unknown stamps count as equal whatever they hold, while a known and an unknown one count
    // as a change.
    if (before.known != after.known) return true;
    return before.known && (before.size != after.size || before.modified != after.modified);
}
