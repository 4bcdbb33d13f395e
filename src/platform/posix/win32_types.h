// Win32 types, records and constants of the subset Pellmark uses, for the POSIX build.
//
// Written from the published API documentation: record layouts follow the documented field
// order and widths (LONG is 32 bits, as on Windows, also on LP64), constants carry their
// documented values. Handles are opaque pointer types, as with STRICT on Windows; on POSIX
// their values are small integers from the layer's handle table, so a handle printed with
// %d or %x stays meaningful.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define WINAPIV
#define CALLBACK
#define APIENTRY

// BOOL is an int, not a C++ bool, so calls can return values other than TRUE and FALSE. Test it
// against zero rather than comparing it to TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef short SHORT;
typedef void VOID;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef BYTE *LPBYTE;
typedef DWORD *LPDWORD;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef size_t SIZE_T;
// WPARAM and LPARAM are pointer-wide, so a message parameter can carry an address as well as a
// number.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// HFILE is a plain int with HFILE_ERROR (-1) as its failure value, unlike the pointer handles
// below.
typedef int HFILE;

// Each use makes its own struct pointer type, so passing an HDC where an HWND is expected does not
// compile. Every such handle still converts implicitly to HANDLE, which is void *.
#define PM_DECLARE_HANDLE(name) \
    struct name##__ {           \
        int unused;             \
    };                          \
    typedef struct name##__ *name

PM_DECLARE_HANDLE(HWND);
PM_DECLARE_HANDLE(HDC);
PM_DECLARE_HANDLE(HFONT);
PM_DECLARE_HANDLE(HINSTANCE);
PM_DECLARE_HANDLE(HPEN);
// HANDLE, HGDIOBJ, HGLOBAL and HLOCAL are all void *, so they mix freely with one another and
// accept any of the typed handles above.
typedef void *HANDLE;
typedef HANDLE *LPHANDLE;
typedef void *HGDIOBJ;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;

// FARPROC is the generic entry-point type that GetProcAddress returns; a caller casts it to the
// real signature before calling, as the driver road does with ExtDeviceMode.
typedef INT_PTR(WINAPI *FARPROC)(void);
typedef INT_PTR(CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK *ABORTPROC)(HDC, int);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The value goes through uintptr_t first, so pointers and LPARAMs are accepted too; for
// 0x00120034, LOWORD gives 0x0034 and HIWORD gives 0x0012.
#define LOWORD(l) ((WORD)(((DWORD_PTR_PM)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR_PM)(l)) >> 16) & 0xffff))
// It is declared after the macros that name it, which is fine because a macro only expands where
// it is used, after this line.
typedef uintptr_t DWORD_PTR_PM;
// The sublanguage goes above bit 10: MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) is (1 << 10) | 0 =
// 0x0400.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
// The id is cut to 16 bits first, so 70000 becomes 4464 (70000 - 65536).
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
// Any pointer value below 0x10000 counts as an integer id rather than a string, so
// MAKEINTRESOURCEA(7) tests true.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT *LPPOINT;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG *LPMSG;

// ---- kernel ---------------------------------------------------------------------------------

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA *LPOSVERSIONINFOA;

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002

// CreateFileA, for a report that is held from its open to its deletion.
typedef unsigned char BOOLEAN;
// SECURITY_ATTRIBUTES is never defined here, so only a null pointer can be passed where one is
// asked for.
typedef struct SECURITY_ATTRIBUTES *LPSECURITY_ATTRIBUTES;
// CreateFileA reports failure with this value (all bits set), not with null, so a null test misses
// the error.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define GENERIC_READ 0x80000000UL
// The DELETE access right is what lets a handle later be marked for deletion through
// FileDispositionInfo.
#define DELETE 0x00010000UL
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x00000080
enum FILE_INFO_BY_HANDLE_CLASS { FileDispositionInfo = 4 };
struct FILE_DISPOSITION_INFO {
    // A nonzero DeleteFile set through this record deletes the file when its last handle closes.
    BOOLEAN DeleteFile;
};

// With this flag, FormatMessageA takes its buffer argument as the address of a char * and stores a
// block there that the caller frees with LocalFree, as OpenSpoolerPrinter does.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
// GHND is 0x0042. Movable memory gives no address until GlobalLock, and each lock needs its
// GlobalUnlock.
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000

#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_LEVEL 124L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIRECTORY 267L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_CANCELLED 1223L
#define ERROR_INVALID_PRINTER_NAME 1801L
#define ERROR_SERVICE_NOT_ACTIVE 1062L
#define RPC_S_SERVER_UNAVAILABLE 1722L
#define ERROR_PRINTER_NOT_FOUND 3012L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_GEN_FAILURE 31L
#define ERROR_BUSY 170L
#define ERROR_NOT_LOCKED 158L
// This is FormatMessage's own error when the system has no text for the asked code.
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_DISCARDED 157L
#define ERROR_IO_DEVICE 1117L
#define ERROR_TIMEOUT 1460L
#define ERROR_CANT_RESOLVE_FILENAME 1921L

// ---- user interface -------------------------------------------------------------------------

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
// MB_TYPEMASK picks the button set out of the style: (MB_RETRYCANCEL | MB_ICONERROR) & MB_TYPEMASK
// = 0x15 & 0xF = 5.
#define MB_TYPEMASK 0x0000000FL
#define MB_DEFMASK 0x00000F00L
#define MB_DEFBUTTON2 0x00000100L

// These are the message box's answers; a box that could not be shown returns 0, which matches none
// of them.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// WM_KEYFIRST through WM_KEYLAST and WM_MOUSEFIRST through WM_MOUSELAST are inclusive ranges for
// filtering messages by kind.
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0109
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSELAST 0x020E
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
// Messages a program defines for itself are numbered from WM_USER upward, so they cannot collide
// with the system's.
#define WM_USER 0x0400

#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B

#define LB_ADDSTRING 0x0180
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_ERR (-1)

// The PeekMessage modes: with PM_NOREMOVE the message stays in the queue for a later GetMessage.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define SW_SHOWNORMAL 1

// ---- graphics device interface --------------------------------------------------------------

#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define LF_FACESIZE 32

// The published DEVMODEA layout (156 bytes). The printer fields and the display fields share
// storage in the documented record; the program uses only the printer fields, which are laid
// out flat here with the same offsets.
struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    // dmSize is the public part's length and dmDriverExtra the driver's private bytes after it.
    // Both are 16 bits, so a whole device mode is at most 2 * 0xFFFF bytes.
    WORD dmSize;
    WORD dmDriverExtra;
    // dmFields is a bit set of the DM_ masks below that says which members carry a value. A member
    // whose bit is clear is left to the driver.
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
typedef DEVMODEA *PDEVMODEA;
typedef DEVMODEA *LPDEVMODEA;
// The size is 70 (through dmCollate) + 32 (form name) + 2 (dmLogPixels) = 104, which is already
// DWORD-aligned, plus 13 DWORDs of 4 bytes = 156.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA has its published size");
// The offset is 32 (name) + 4 WORDs (8) + dmFields (4) + 13 shorts (26) = 70.
static_assert(offsetof(DEVMODEA, dmFormName) == 70, "dmFormName at its published offset");

#define DM_SPECVERSION 0x0401
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L

#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
// The IN/OUT names are aliases of the older mode bits. DM_OUT_BUFFER asks the driver to write its
// device mode into the caller's buffer.
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A4 9
// With DMPAPER_USER the sheet is given by dmPaperWidth and dmPaperLength, in tenths of a
// millimetre; the job's sizes are compared in the same unit.
#define DMPAPER_USER 256

#define DMBIN_UPPER 1
#define DMBIN_LOWER 2
#define DMBIN_MANUAL 4
#define DMBIN_AUTO 7
// DMBIN_USER is the first of the bin numbers a driver defines for itself.
#define DMBIN_USER 256

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA *LPLOGFONTA;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICA *LPTEXTMETRICA;

// SetErrorMode: the system asks no one (no box, no prompt) and hands the error back.
#define SEM_FAILCRITICALERRORS 0x0001

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OEM_CHARSET 255
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
// The pitch sits in the low two bits and the family in the high nibble, so FIXED_PITCH | FF_MODERN
// is 0x31.
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// tmPitchAndFamily bits: TMPF_FIXED_PITCH set means a *variable* pitch face.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

#define TRANSPARENT 1
#define OPAQUE 2

#define TECHNOLOGY 2
// These are GetDeviceCaps indexes: HORZSIZE is in millimetres, HORZRES in device pixels and
// LOGPIXELSX in dots per inch. At 600 dpi, an 8.5-inch PHYSICALWIDTH is 5100.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_RASPRINTER 2

// For QUERYESCSUPPORT the input is the number of the escape asked about; a result greater than
// zero means the printer supports it.
#define QUERYESCSUPPORT 8
#define PASSTHROUGH 19

#define SP_NOTREPORTED 0x4000
// The SP_ codes are the negative failures of the printing calls; SP_NOTREPORTED is a bit that can
// be set alongside a code.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// ---- spooler and common dialog --------------------------------------------------------------

struct PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    LPDEVMODEA pDevMode;
    DWORD DesiredAccess;
};
typedef PRINTER_DEFAULTSA *LPPRINTER_DEFAULTSA;

// GetJobA level 1. The POSIX layer fills the names, the status text and the status; the
// counts it does not know are 0 and the submission time is zeroed.
struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
struct JOB_INFO_1A {
    DWORD JobId;
    LPSTR pPrinterName;
    LPSTR pMachineName;
    LPSTR pUserName;
    LPSTR pDocument;
    LPSTR pDatatype;
    LPSTR pStatus;  // the spooler's words for the state, null when it has none
    // The bits combine, so a printing job that hit an error shows JOB_STATUS_PRINTING |
    // JOB_STATUS_ERROR = 0x12.
    DWORD Status;   // JOB_STATUS_ bits
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000

typedef UINT_PTR(CALLBACK *LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK *LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
    // lStructSize must be set to sizeof(PRINTDLGA) before the call.
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    // nCopies holds the dialog's count only when PD_USEDEVMODECOPIESANDCOLLATE is clear; otherwise
    // the copies are in the device mode (see TakeDialogCopies).
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
typedef PRINTDLGA *LPPRINTDLGA;

struct DEVNAMES {
    // Each offset counts bytes from the block's start to a null-terminated name after the 8-byte
    // header. An 8-character driver name sits at 8 and the device name at 17.
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
typedef DEVNAMES *LPDEVNAMES;

// PD_ALLPAGES is 0, so "all pages" means that neither PD_SELECTION nor PD_PAGENUMS is set.
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
// PD_RETURNDEFAULT shows no dialog and returns the default printer; hDevMode and hDevNames must be
// null on input.
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define CDERR_GENERALCODES 0x0000
#define CDERR_INITIALIZATION 0x0002
// When no default printer exists, CommDlgExtendedError gives PDERR_NODEFAULTPRN.
#define PDERR_NODEFAULTPRN 0x1008
