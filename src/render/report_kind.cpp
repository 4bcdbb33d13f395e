// Tells non-text files from reports by their first bytes.
#include "render/report_kind.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

struct Signature {
    const char *bytes;
    int length;
    const char *kind;
};

// Signatures that begin a file. A report is text, so none of these begins one: each holds a
// byte no report line starts with, or a marker only a document of that kind has.
const Signature signatures[] = {
    {"%PDF-", 5, "a PDF document"},
    {"%!", 2, "a PostScript document"},
    {"\xC5\xD0\xD3\xC6", 4, "a PostScript document"},  // DOS EPS binary header
    {"\x89PNG\r\n\x1A\n", 8, "a PNG image"},
    {"\xFF\xD8\xFF", 3, "a JPEG image"},
    {"GIF87a", 6, "a GIF image"},
    {"GIF89a", 6, "a GIF image"},
    {"II*\0", 4, "a TIFF image"},
    {"MM\0*", 4, "a TIFF image"},
    {"PK\x03\x04", 4, "a ZIP archive or office document"},
    {"PK\x05\x06", 4, "a ZIP archive or office document"},
    {"\x1F\x8B", 2, "a gzip archive"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8, "an OLE2 office document"},
    {"\x7F"
     "ELF",
     4, "an ELF program"},
};

// "MZ" alone could begin a line of text ("MZ Holdings"); a Windows program's header also
// holds zero bytes in its first 64, which text never does.
bool IsWindowsProgram(const unsigned char *head, int count) {
    if (count < REPORT_HEAD_SIZE || head[0] != 'M' || head[1] != 'Z') return false;
    return memchr(head + 2, 0, REPORT_HEAD_SIZE - 2) != nullptr;
}

}  // namespace

const char *ReportKindOfHead(const unsigned char *head, int count) {
    for (const Signature &s : signatures)
        if (count >= s.length && memcmp(head, s.bytes, s.length) == 0) return s.kind;
    if (IsWindowsProgram(head, count)) return "a Windows program";
    return nullptr;
}

const char *ReportKindOfFile(const char *name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) return nullptr;
    FILE *file = fopen(name, "rb");
    if (!file) return nullptr;  // the report's own open tells what is wrong
    unsigned char head[REPORT_HEAD_SIZE];
    int count = (int)fread(head, 1, sizeof head, file);
    fclose(file);
    return ReportKindOfHead(head, count);
}
