// Multimedia file I/O: files read and written through I/O procedures.
//
// mmioOpen picks the procedure in this order: the one given in the
// `MMIOINFO` (pIOProc, else fccIOProc), else the one installed for the
// extension of a compound name "file.ext+element" (the text before the
// first '+' whose preceding name has the extension of a procedure; the
// extension is turned to upper case and padded with blanks: "lib.odb+x"
// and "my+dir/lib.odb+x" go to the procedure of 'ODB '), else plain files
// ('DOS '). A name whose first '+' has no procedure and that names an
// existing file is a plain file. A compound name goes whole to its
// procedure.
//
// Procedures are installed for the whole process (MMIO_GLOBALPROC is
// accepted and changes nothing), so a file opened on any thread finds a
// procedure installed on another. Installing a code again hides the
// earlier procedure until the later one is removed.
//
// The procedure keeps its state in adwInfo, which holds pointers here
// (DWORD_PTR), and its position in lDiskOffset. Files are unbuffered:
// every mmioRead, mmioWrite and mmioSeek is one message to the procedure.
// Positions are 32-bit: files up to 2 GiB.
#pragma once

#include "platform/windef.h"

typedef DWORD FOURCC;
typedef UINT MMRESULT;
typedef char* HPSTR;
MRV_DECLARE_HANDLE(HMMIO);

#define mmioFOURCC(c0, c1, c2, c3)                                                                 \
    ((FOURCC)(BYTE)(c0) | ((FOURCC)(BYTE)(c1) << 8) | ((FOURCC)(BYTE)(c2) << 16) |                 \
     ((FOURCC)(BYTE)(c3) << 24))
#ifndef MAKEFOURCC
#define MAKEFOURCC(c0, c1, c2, c3) mmioFOURCC(c0, c1, c2, c3)
#endif

#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
#define FOURCC_DOS mmioFOURCC('D', 'O', 'S', ' ')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_INVALPARAM 11

#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_OUTOFMEMORY (MMIOERR_BASE + 2)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_UNBUFFERED (MMIOERR_BASE + 10)
#define MMIOERR_PATHNOTFOUND (MMIOERR_BASE + 11)
#define MMIOERR_ACCESSDENIED (MMIOERR_BASE + 12)
#define MMIOERR_INVALIDFILE (MMIOERR_BASE + 16)

// Open flags.
#define MMIO_RWMODE 0x00000003
#define MMIO_SHAREMODE 0x00000070
#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_COMPAT 0x00000000
#define MMIO_EXCLUSIVE 0x00000010
#define MMIO_DENYWRITE 0x00000020
#define MMIO_DENYREAD 0x00000030
#define MMIO_DENYNONE 0x00000040
#define MMIO_CREATE 0x00001000
#define MMIO_PARSE 0x00000100
#define MMIO_DELETE 0x00000200
#define MMIO_EXIST 0x00004000
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_GETTEMP 0x00020000
// mmioStringToFOURCC.
#define MMIO_TOUPPER 0x0010
// mmioInstallIOProc.
#define MMIO_INSTALLPROC 0x00010000
#define MMIO_GLOBALPROC 0x10000000
#define MMIO_REMOVEPROC 0x00020000
#define MMIO_UNICODEPROC 0x01000000
#define MMIO_FINDPROC 0x00040000

// Messages to I/O procedures.
#define MMIOM_READ 0  // lParam1: buffer, lParam2: count; bytes read or -1
#define MMIOM_WRITE 1 // lParam1: data, lParam2: count; bytes written or -1
#define MMIOM_SEEK 2  // lParam1: offset, lParam2: SEEK_SET/CUR/END; new position or -1
#define MMIOM_OPEN 3  // lParam1: the name; 0 or an MMIOERR_ code
#define MMIOM_CLOSE 4 // lParam1: the mmioClose flags; 0 or an MMIOERR_ code
#define MMIOM_WRITEFLUSH 5
#define MMIOM_RENAME 6
#define MMIOM_USER 0x8000

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

/// lpmmioinfo points to the file's MMIOINFO.
typedef LRESULT(CALLBACK* LPMMIOPROC)(LPSTR lpmmioinfo, UINT message, LPARAM lParam1,
                                      LPARAM lParam2);
typedef LPMMIOPROC MMIOPROC;

typedef struct _MMIOINFO
{
    DWORD dwFlags;      // the open flags
    FOURCC fccIOProc;   // the procedure's code
    LPMMIOPROC pIOProc; // the procedure
    UINT wErrorRet;     // mmioOpen's error when it fails
    HANDLE htask;       // unused
    LONG cchBuffer;     // buffers are not used: 0
    HPSTR pchBuffer;    // for 'MEM ' files: the memory
    HPSTR pchNext;
    HPSTR pchEndRead;
    HPSTR pchEndWrite;
    LONG lBufOffset;
    LONG lDiskOffset;     // the procedure's current position
    DWORD_PTR adwInfo[3]; // the procedure's own state
    DWORD dwReserved1;
    DWORD dwReserved2;
    HMMIO hmmio; // the file's handle
} MMIOINFO, *LPMMIOINFO;
typedef const MMIOINFO* LPCMMIOINFO;

/// Opens a file. info may be null; when given, its fccIOProc/pIOProc choose
/// the procedure, its adwInfo reaches the procedure ('MEM ': pchBuffer and
/// cchBuffer give the memory, adwInfo[0] how much it may grow; growing is
/// not supported: writes stop at cchBuffer), and wErrorRet receives the
/// error on failure. MMIO_EXIST and MMIO_PARSE only ask: they return TRUE
/// cast to HMMIO (MMIO_EXIST: the file exists) or null, and MMIO_PARSE
/// writes the full path back into name (of at least 128 bytes), like
/// Windows. MMIO_DELETE deletes the file.
HMMIO mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags);
#define mmioOpen mmioOpenA
MMRESULT mmioClose(HMMIO file, UINT flags);
/// Bytes read (0 at the end), or -1.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
/// Bytes written, or -1.
LONG mmioWrite(HMMIO file, const char* data, LONG count);
/// The new position, or -1.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
/// Copies the file's MMIOINFO.
MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT flags);
/// Sends a message of MMIOM_USER or above to the file's procedure.
LRESULT mmioSendMessage(HMMIO file, UINT message, LPARAM lParam1, LPARAM lParam2);

/// MMIO_INSTALLPROC: installs proc under code and returns it (null on
/// failure); MMIO_REMOVEPROC: removes the latest installation of that code
/// with that procedure and returns it, null when there is none;
/// MMIO_FINDPROC: the procedure that opens files of that code now (also
/// 'DOS ' and 'MEM '), or null.
LPMMIOPROC mmioInstallIOProcA(FOURCC code, LPMMIOPROC proc, DWORD flags);
#define mmioInstallIOProc mmioInstallIOProcA

/// The first four characters of text padded with blanks; MMIO_TOUPPER
/// turns them to upper case.
FOURCC mmioStringToFOURCCA(LPCSTR text, UINT flags);
#define mmioStringToFOURCC mmioStringToFOURCCA
