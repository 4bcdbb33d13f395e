// File names in any characters: see file_names.h.
#include "diag/file_names.h"

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)

#include <shellapi.h>

#include "diag/utf8_pieces.h"

namespace {

// The arguments that went on as UTF-8; a name taken from one (a report, or the value of
// -config or -log) is a part of it.
char **utf8_arguments = nullptr;
// How many leading entries of utf8_arguments are filled. Only arguments that the ANSI code page
// could not hold but UTF-8 could are stored, and NameIsUtf8 searches just these.
int utf8_count = 0;

// The wide argument in `code_page`; null when it cannot be converted (or, for the ANSI code
// page, not without a substitute character).
char *Narrow(const wchar_t *wide, UINT code_page) {
    BOOL lossy = FALSE;
    // The API requires a null used-default flag and no flags for CP_UTF8, so substitution can only
    // be detected for the ANSI code page.
    BOOL *lossy_flag = code_page == CP_UTF8 ? nullptr : &lossy;
    DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // A length of -1 converts through the terminating null, so `size` counts it and the allocated
    // text ends in 0.
    int size = WideCharToMultiByte(code_page, flags, wide, -1, nullptr, 0, nullptr, lossy_flag);
    // A substituted character means the ANSI form would name another file. Returning null here
    // sends the caller on to UTF-8.
    if (size <= 0 || lossy) return nullptr;
    char *text = (char *)malloc((size_t)size);
    if (!text) return nullptr;
    WideCharToMultiByte(code_page, flags, wide, -1, text, size, nullptr, nullptr);
    return text;
}

// Pure ASCII reads the same in the ANSI code page and in UTF-8, so such a name never needs the
// wide path.
bool HasHighByte(const char *text) {
    for (; *text; text++)
        if ((unsigned char)*text >= 0x80) return true;
    return false;
}

// `name` in wide characters from `code_page`; empty when it does not convert.
std::wstring Widen(const char *name, UINT code_page) {
    // With MB_ERR_INVALID_CHARS, malformed UTF-8 fails with size 0 instead of converting to
    // replacement characters.
    DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    int size = MultiByteToWideChar(code_page, flags, name, -1, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring wide((size_t)size, L'\0');
    MultiByteToWideChar(code_page, flags, name, -1, &wide[0], size);
    // `size` includes the converted null. For "ab" it is 3, and the string is cut back to 2
    // characters.
    wide.resize((size_t)size - 1);
    return wide;
}

std::wstring WideName(const char *name) { return Widen(name, NameIsUtf8(name) ? CP_UTF8 : CP_ACP); }

}  // namespace

char **CommandLineArguments(int *count) {
    int wide_count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &wide_count);
    // calloc leaves the extra last slot null, ending the array as argv is ended.
    char **arguments = wide ? (char **)calloc((size_t)wide_count + 1, sizeof(char *)) : nullptr;
    utf8_arguments = wide ? (char **)calloc((size_t)wide_count + 1, sizeof(char *)) : nullptr;
    // If either allocation fails, the runtime's arguments are used and utf8_count stays 0, so
    // NameIsUtf8 is false for every name.
    if (!arguments || !utf8_arguments) {
        if (wide) LocalFree(wide);
        *count = __argc;
        return __argv;
    }
    for (int i = 0; i < wide_count; i++) {
        // ANSI is tried first. Only an argument it cannot hold exactly is taken as UTF-8 and
        // recorded.
        arguments[i] = Narrow(wide[i], CP_ACP);
        if (!arguments[i]) {
            arguments[i] = Narrow(wide[i], CP_UTF8);
            if (arguments[i]) utf8_arguments[utf8_count++] = arguments[i];
        }
        if (!arguments[i]) arguments[i] = (char *)"";  // not even UTF-8: an empty name
    }
    // Each narrowed argument has its own allocation, so the wide array can be freed here.
    LocalFree(wide);
    *count = wide_count;
    return arguments;
}

bool NameIsUtf8(const char *name) {
    // A name without high bytes returns false early, before any search.
    if (!HasHighByte(name)) return false;
    for (int i = 0; i < utf8_count; i++)
        if (strstr(utf8_arguments[i], name)) return !Widen(name, CP_UTF8).empty();
    return false;
}

// `length` bytes of `code_page` in UTF-8; a run that does not convert goes as it is.
static std::string RunToUtf8(const char *bytes, size_t length, UINT code_page) {
    // `out` starts as the raw bytes, so each early return hands back the run unchanged.
    std::string out(bytes, length);
    // The explicit length converts no terminator, so `out` ends up exactly `size` bytes long.
    int wide_size = MultiByteToWideChar(code_page, 0, bytes, (int)length, nullptr, 0);
    if (wide_size <= 0) return out;
    std::wstring wide((size_t)wide_size, L'\0');
    MultiByteToWideChar(code_page, 0, bytes, (int)length, &wide[0], wide_size);
    int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), wide_size, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return out;
    out.assign((size_t)size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), wide_size, &out[0], size, nullptr, nullptr);
    return out;
}

static std::string AnsiRunToUtf8(const char *bytes, size_t length) {
    return RunToUtf8(bytes, length, CP_ACP);
}

static std::string OemRunToUtf8(const char *bytes, size_t length) {
    return RunToUtf8(bytes, length, CP_OEMCP);
}

std::string LogTextUtf8(const char *text, bool oem) {
    // The converter used for the pieces that are not kept UTF-8 names is chosen by `oem`.
    return MixedTextToUtf8(text, (const char *const *)utf8_arguments, utf8_count,
                           oem ? OemRunToUtf8 : AnsiRunToUtf8);
}

std::filesystem::path FileNamePath(const char *name) {
    return std::filesystem::path(WideName(name));
}

HFILE OpenForReading(const char *name) {
    if (!NameIsUtf8(name)) return _lopen(name, OF_READ);
    HANDLE file =
        CreateFileW(WideName(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open maps to HFILE_ERROR. Otherwise the Win32 handle is returned cast to an HFILE.
    return file == INVALID_HANDLE_VALUE ? HFILE_ERROR : (HFILE)(INT_PTR)file;
}

HANDLE OpenNamedFile(const char *name, DWORD access, DWORD share) {
    if (!NameIsUtf8(name))
        return CreateFileA(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    return CreateFileW(WideName(name).c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

int StartNamedDoc(HDC dc, const char *name, const char *output) {
    bool to_file = output && output[0];
    if (!NameIsUtf8(name)) {
        DOCINFOA info = {};
        info.cbSize = sizeof info;
        info.lpszDocName = name;
        info.lpszOutput = to_file ? output : nullptr;
        return StartDocA(dc, &info);
    }
    // `title` and `file` must outlive StartDocW, because `info` only points into them.
    std::wstring title = WideName(name);
    std::wstring file = to_file ? WideName(output) : std::wstring();
    DOCINFOW info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = title.c_str();
    info.lpszOutput = to_file ? file.c_str() : nullptr;
    return StartDocW(dc, &info);
}

#else

char **CommandLineArguments(int *count) {
    *count = __argc;
    return __argv;
}

// Without Windows no argument is kept as UTF-8, so every function below takes the narrow path.
bool NameIsUtf8(const char *) { return false; }

std::string LogTextUtf8(const char *text, bool) { return text; }

std::filesystem::path FileNamePath(const char *name) { return std::filesystem::path(name); }

HFILE OpenForReading(const char *name) { return _lopen(name, OF_READ); }

HANDLE OpenNamedFile(const char *name, DWORD access, DWORD share) {
    return CreateFileA(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int StartNamedDoc(HDC dc, const char *name, const char *output) {
    DOCINFOA info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = name;
    info.lpszOutput = output && output[0] ? output : nullptr;
    return StartDocA(dc, &info);
}

#endif
