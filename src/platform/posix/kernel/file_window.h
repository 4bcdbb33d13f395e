// The read window of the one-byte _lread: the buffered bytes of the file read last, which an
// inline fast path hands out without a call into the layer.
//
// The line reader asks for one byte per _lread, so that call is the hottest of a print run.
// While the window is set, the bytes from `next` to `end` are the file's next bytes; the
// layer's own _lread (file_read) takes the window's position back before anything else
// touches the file, and _lclose clears it.
#pragma once

#include "../win32_types.h"

struct FileWindow {
    HFILE handle;         // 0 when no file has a window
    unsigned char *next;  // the file's next byte
    unsigned char *end;   // one past its last buffered byte
};

extern FileWindow file_window;

// The whole _lread: the buffer, the end of the file, errors and the window's upkeep.
UINT file_read(HFILE file, LPVOID buffer, UINT count);

// One buffered byte of the window's file costs a comparison and a copy; every other read
// goes to the layer.
inline UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT count) {
    if (count == 1 && file == file_window.handle && file_window.next < file_window.end && buffer) {
        *static_cast<unsigned char *>(buffer) = *file_window.next++;
        return 1;
    }
    return file_read(file, buffer, count);
}
