// Device names: see disk_files.h.
#include "diag/disk_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "diag/debug_log.h"
#include "diag/file_names.h"
#include "platform/windows_services.h"

#if defined(_WIN32)

// The probe asks for no access at all: the system opens the device without reading or
// writing it, so a serial port without a peer or a console cannot hold the run.
bool NamesDevice(const char *path) {
    std::filesystem::path name = FileNamePath(path);
    HANDLE probe =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return IsReservedDeviceName(path);
    DWORD type = GetFileType(probe);
    CloseHandle(probe);
    return type != FILE_TYPE_DISK;
}

#else

bool NamesDevice(const char *) { return false; }

#endif

bool IsReservedDeviceName(const char *path) {
    if (strncmp(path, "\\\\?\\", 4) == 0) return false;
    const char *name = path;
    if (isalpha((unsigned char)path[0]) && path[1] == ':') name = path + 2;  // "C:nul"
    for (const char *p = name; *p; p++)
        if (*p == '\\' || *p == '/') name = p + 1;
    // The device's part of the name: up to the extension, the colon or the end, without
    // trailing spaces ("aux .txt" is AUX too).
    size_t length = strcspn(name, ".:");
    while (length > 0 && name[length - 1] == ' ') length--;
    char base[5] = {};
    if (length < 3 || length > 4) return false;
    for (size_t i = 0; i < length; i++) base[i] = (char)toupper((unsigned char)name[i]);
    static const char *const fixed[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char *device : fixed)
        if (strcmp(base, device) == 0) return true;
    bool port = strncmp(base, "COM", 3) == 0 || strncmp(base, "LPT", 3) == 0;
    return port && length == 4 && base[3] >= '1' && base[3] <= '9';
}

void SayDeviceRefused(const char *what, const char *path, bool to_log) {
    char line[1200];  // a longer name is cut: the line is only a message
    snprintf(line, sizeof line,
             "Not using %s as the %s: it names a device, not a disk file "
             "(a file of that name is reached through its \\\\?\\ path)",
             path, what);
    if (to_log) DebugPrintf("%s\n", line);
    fprintf(stderr, "%s\n", line);
    fflush(stderr);
}
