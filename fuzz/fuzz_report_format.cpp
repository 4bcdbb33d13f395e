// Fuzzes the printer-language report stage: the input's first byte chooses PCL or ESC/P, the
// rest is a report cut into lines as the line reader cuts them (LF stored as a 0 byte, at most
// 511 bytes a line). Checked: no escape byte ever reaches the text, a line's output fits its
// buffer and keeps the line's final 0 byte, the overstrike it writes decodes to no more
// characters than the line had bytes, and the pitch and line spacing stay in range.
#include <cstdint>
#include <cstring>

#include "fuzz_scratch.h"
#include "render/overstrike.h"
#include "render/report_format.h"

namespace {

const int LINE_SIZE = 512;

void CheckLine(FormatStage *stage, const char *line, int count) {
    static char out[FORMAT_LINE_SIZE + 1];
    int n = FormatLine(stage, line, count, out);
    FUZZ_CHECK(n >= 0 && n <= FORMAT_LINE_SIZE, "output of %d bytes", n);
    FUZZ_CHECK(memchr(out, 27, n) == nullptr, "an escape byte in the text");
    if (count > 0 && line[count - 1] == 0) FUZZ_CHECK(n > 0 && out[n - 1] == 0, "line end lost");
    if (n == 0) return;
    out[n] = 0;
    char text[DECODE_BUFFER_SIZE];
    BYTE attributes[DECODE_BUFFER_SIZE];
    DecodeOverstrike(out, n, text, attributes);
    FUZZ_CHECK((int)strlen(text) <= count, "%d characters from %d bytes", (int)strlen(text), count);
    FUZZ_CHECK(stage->widest_cpi100 >= 0 && stage->widest_cpi100 <= 100 * 100, "pitch %d",
               stage->widest_cpi100);
    FUZZ_CHECK(stage->lpi100 >= 0 && stage->lpi100 <= 100 * 100, "spacing %d", stage->lpi100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    FormatStage stage;
    FormatStageStart(&stage, (data[0] & 1) ? FORMAT_ESCP : FORMAT_PCL);
    char line[LINE_SIZE];
    int count = 0;
    for (size_t i = 1; i < size; i++) {
        char c = (char)data[i];
        if (c == '\r') continue;
        bool ends = c == '\n' || c == '\f';
        if (c != '\f') line[count++] = c == '\n' ? 0 : c;
        if (ends || count == LINE_SIZE - 1) {
            line[count] = 0;
            CheckLine(&stage, line, count);
            count = 0;
        }
    }
    line[count] = 0;
    if (count > 0) CheckLine(&stage, line, count);
    return 0;
}
