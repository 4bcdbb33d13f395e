// Where a completed document went, in the words the user needs to find it.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "gdi/device_context.h"

// A file document is named by its absolute path (the name as written when the folder can no
// longer be resolved); a CUPS job by its queue and the scheduler's job id; a command by the
// printer's name, since the command's own output is its business.
int document_place(const DeviceContext *dc, char *out, int size) {
    if (!dc || !dc->doc_ended || !out || size <= 0) return 0;
    int n;
    if (dc->sink.placed_path[0]) {
        char *absolute = realpath(dc->sink.placed_path, nullptr);
        n = snprintf(out, size, "%s", absolute ? absolute : dc->sink.placed_path);
        free(absolute);
    } else if (dc->printer.driver == DRIVER_CUPS || dc->printer.origin == ORIGIN_CUPS) {
        n = snprintf(out, size, "%s (job %d)", dc->printer.name, dc->job_id);
    } else {
        n = snprintf(out, size, "%s", dc->printer.name);
    }
    if (n < 0) return 0;
    return n < size ? n : size - 1;
}
