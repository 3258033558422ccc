// Video for Windows: AVI files and streams (AVIFile) and the video
// compression manager (ICM).
//
// AVI files. AVIFileOpen reads and writes RIFF 'AVI ' files (AVI 1.0; the
// OpenDML extension is not read beyond its first RIFF part) through mmio,
// so a name "lib.odb+..." reads through the I/O procedure installed for
// 'ODB '. Reading accepts the chunks in any order, 'LIST rec ' groups, `JUNK`
// and unknown chunks, and rebuilds a missing or broken idx1 by scanning
// 'movi'; every size is checked against the file, so a truncated or
// hostile file gives an AVIERR_ code and never a read past its data. The
// length of a stream is the number of samples actually present. A video
// format read back has biSizeImage of at least the largest frame of the
// stream, so a buffer sized by it takes every frame.
// Writing appends samples; headers are written before the first sample
// (streams and formats are fixed from then on) and finished, with the
// idx1 index, when the file and its streams are all released.
//
// Objects. `PAVIFILE`, `PAVISTREAM` and `PGETFRAME` are reference-counted
// interfaces; the free functions are thin wrappers of their methods. An
// object is used by one thread at a time.
//
// Compressors. Frames are at most 32767 pixels wide or high and 64 Mi
// pixels in all. Built in: 'DIB ' (full frames, uncompressed: BI_RGB at 8
// bits with palette, 24 and 32 bits; decodes 16-bit RGB 555 as well) and
// 'MJPG' (Motion JPEG through libjpeg; quality lQ / 100; frames without
// Huffman tables decode with the standard ones). Both are intra-only: every
// frame is a key frame. Data rates are not enforced. More compressors
// (test doubles, plug-ins) are installed with ICInstall(ICINSTALL_FUNCTION).
//
// Choosing a compressor. ICCompressorChoose and AVISaveOptions ask the
// chooser set with MrvSetCompressorChooser (the window layer's dialog).
// With none set they answer without asking, as if confirmed: valid stored
// options whose compressor takes the input stay, otherwise the first
// compressor that takes the input is chosen with its defaults.
//
// Stored records. `COMPVARS` holds pointers, so it is larger than the 64
// bytes that files and the registry keep of it; MrvCompVarsToRecord and
// MrvCompVarsFromRecord convert to and from that 64-byte record (the
// 32-bit layout, pointers and handles written as 0).
#pragma once

#include "platform/gdi.h"
#include "platform/mmio.h"
#include "platform/windef.h"

// ---- results -------------------------------------------------------------------------
#ifndef S_OK
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

#define MAKE_AVIERR(error) ((HRESULT)(0x80040000u | (0x4000u + (error))))
#define AVIERR_OK 0L
#define AVIERR_UNSUPPORTED MAKE_AVIERR(101)
#define AVIERR_BADFORMAT MAKE_AVIERR(102)
#define AVIERR_MEMORY MAKE_AVIERR(103)
#define AVIERR_INTERNAL MAKE_AVIERR(104)
#define AVIERR_BADFLAGS MAKE_AVIERR(105)
#define AVIERR_BADPARAM MAKE_AVIERR(106)
#define AVIERR_BADSIZE MAKE_AVIERR(107)
#define AVIERR_BADHANDLE MAKE_AVIERR(108)
#define AVIERR_FILEREAD MAKE_AVIERR(109)
#define AVIERR_FILEWRITE MAKE_AVIERR(110)
#define AVIERR_FILEOPEN MAKE_AVIERR(111)
#define AVIERR_COMPRESSOR MAKE_AVIERR(112)
#define AVIERR_NOCOMPRESSOR MAKE_AVIERR(113)
#define AVIERR_READONLY MAKE_AVIERR(114)
#define AVIERR_NODATA MAKE_AVIERR(115)
#define AVIERR_BUFFERTOOSMALL MAKE_AVIERR(116)
#define AVIERR_CANTCOMPRESS MAKE_AVIERR(117)
#define AVIERR_USERABORT MAKE_AVIERR(198)
#define AVIERR_ERROR MAKE_AVIERR(199)

// ---- open modes (OpenFile's) ---------------------------------------------------------
#ifndef OF_READ
#define OF_READ 0x00000000
#define OF_WRITE 0x00000001
#define OF_READWRITE 0x00000002
#define OF_SHARE_COMPAT 0x00000000
#define OF_SHARE_EXCLUSIVE 0x00000010
#define OF_SHARE_DENY_WRITE 0x00000020
#define OF_SHARE_DENY_READ 0x00000030
#define OF_SHARE_DENY_NONE 0x00000040
#define OF_PARSE 0x00000100
#define OF_DELETE 0x00000200
#define OF_CREATE 0x00001000
#define OF_EXIST 0x00004000
#endif

// ---- stream and file information ------------------------------------------------------
#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')
#define streamtypeAUDIO mmioFOURCC('a', 'u', 'd', 's')
#define streamtypeMIDI mmioFOURCC('m', 'i', 'd', 's')
#define streamtypeTEXT mmioFOURCC('t', 'x', 't', 's')

#define formtypeAVI mmioFOURCC('A', 'V', 'I', ' ')
#define listtypeAVIHEADER mmioFOURCC('h', 'd', 'r', 'l')
#define ckidAVIMAINHDR mmioFOURCC('a', 'v', 'i', 'h')
#define listtypeSTREAMHEADER mmioFOURCC('s', 't', 'r', 'l')
#define ckidSTREAMHEADER mmioFOURCC('s', 't', 'r', 'h')
#define ckidSTREAMFORMAT mmioFOURCC('s', 't', 'r', 'f')
#define ckidSTREAMNAME mmioFOURCC('s', 't', 'r', 'n')
#define listtypeAVIMOVIE mmioFOURCC('m', 'o', 'v', 'i')
#define listtypeAVIRECORD mmioFOURCC('r', 'e', 'c', ' ')
#define ckidAVINEWINDEX mmioFOURCC('i', 'd', 'x', '1')
#define ckidAVIPADDING mmioFOURCC('J', 'U', 'N', 'K')
#define cktypeDIBbits aviTWOCC('d', 'b')
#define cktypeDIBcompressed aviTWOCC('d', 'c')
#define cktypePALchange aviTWOCC('p', 'c')
#define cktypeWAVEbytes aviTWOCC('w', 'b')
#define aviTWOCC(ch0, ch1) ((WORD)(BYTE)(ch0) | ((WORD)(BYTE)(ch1) << 8))

// AVIFILEINFO.dwFlags and the 'avih' flags.
#define AVIF_HASINDEX 0x00000010
#define AVIF_MUSTUSEINDEX 0x00000020
#define AVIF_ISINTERLEAVED 0x00000100
#define AVIF_TRUSTCKTYPE 0x00000800
#define AVIF_WASCAPTUREFILE 0x00010000
#define AVIF_COPYRIGHTED 0x00020000
#define AVIFILECAPS_CANREAD 0x00000001
#define AVIFILECAPS_CANWRITE 0x00000002
#define AVIFILECAPS_ALLKEYFRAMES 0x00000010
#define AVIFILECAPS_NOCOMPRESSION 0x00000020

// Sample flags (idx1, AVIStreamWrite).
#define AVIIF_LIST 0x00000001
#define AVIIF_KEYFRAME 0x00000010
#define AVIIF_FIRSTPART 0x00000020
#define AVIIF_LASTPART 0x00000040
#define AVIIF_NOTIME 0x00000100
#define AVIIF_COMPUSE 0x0FFF0000

#define AVISTREAMINFO_DISABLED 0x00000001
#define AVISTREAMINFO_FORMATCHANGES 0x00010000

typedef struct _AVISTREAMINFOA
{
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;
    DWORD dwRate; // dwRate / dwScale samples per second
    DWORD dwStart;
    DWORD dwLength; // samples
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize; // 0: one chunk per sample (video)
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    char szName[64];
} AVISTREAMINFOA, *LPAVISTREAMINFOA, *PAVISTREAMINFOA;
typedef AVISTREAMINFOA AVISTREAMINFO;
typedef LPAVISTREAMINFOA LPAVISTREAMINFO;
typedef PAVISTREAMINFOA PAVISTREAMINFO;

typedef struct _AVIFILEINFOA
{
    DWORD dwMaxBytesPerSec;
    DWORD dwFlags;
    DWORD dwCaps;
    DWORD dwStreams;
    DWORD dwSuggestedBufferSize;
    DWORD dwWidth;
    DWORD dwHeight;
    DWORD dwScale;
    DWORD dwRate;
    DWORD dwLength;
    DWORD dwEditCount;
    char szFileType[64];
} AVIFILEINFOA, *LPAVIFILEINFOA, *PAVIFILEINFOA;
typedef AVIFILEINFOA AVIFILEINFO;
typedef LPAVIFILEINFOA LPAVIFILEINFO;
typedef PAVIFILEINFOA PAVIFILEINFO;

// AVICOMPRESSOPTIONS.dwFlags.
#define AVICOMPRESSF_INTERLEAVE 0x00000001
#define AVICOMPRESSF_DATARATE 0x00000002
#define AVICOMPRESSF_KEYFRAMES 0x00000004
#define AVICOMPRESSF_VALID 0x00000008

typedef struct
{
    DWORD fccType;
    DWORD fccHandler; // 0 or 'DIB ': full frames
    DWORD dwKeyFrameEvery;
    DWORD dwQuality; // 0..10000, ICQUALITY_DEFAULT
    DWORD dwBytesPerSecond;
    DWORD dwFlags;
    LPVOID lpFormat; // output format wanted, or null
    DWORD cbFormat;
    LPVOID lpParms; // compressor state (ICM_SETSTATE), or null
    DWORD cbParms;
    DWORD dwInterleaveEvery;
} AVICOMPRESSOPTIONS, *LPAVICOMPRESSOPTIONS, *PAVICOMPRESSOPTIONS;

// FindSample flags.
#define FIND_DIR 0x0000000F
#define FIND_NEXT 0x00000001
#define FIND_PREV 0x00000004
#define FIND_FROM_START 0x00000008
#define FIND_TYPE 0x000000F0
#define FIND_KEY 0x00000010
#define FIND_ANY 0x00000020
#define FIND_FORMAT 0x00000040
#define FIND_RET 0x0000F000
#define FIND_POS 0x00000000
#define FIND_LENGTH 0x00001000
#define FIND_OFFSET 0x00002000
#define FIND_SIZE 0x00003000
#define FIND_INDEX 0x00004000

#define AVISTREAMREAD_CONVENIENT (-1L)
#define AVIGETFRAMEF_BESTDISPLAYFMT 1

// ---- interfaces -------------------------------------------------------------------------
struct IAVIStream;
struct IAVIFile;
struct IGetFrame;
typedef IAVIStream* PAVISTREAM;
typedef IAVIFile* PAVIFILE;
typedef IGetFrame* PGETFRAME;

/// Interfaces as their COM originals, without QueryInterface. Release
/// returns the references left; the object is gone at 0.
struct IAVIStream
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    /// size: bytes of info to fill (at most sizeof(AVISTREAMINFO)).
    virtual HRESULT Info(AVISTREAMINFOA* info, LONG size) = 0;
    /// A position as asked by the FIND_ flags, or -1.
    virtual LONG FindSample(LONG position, LONG flags) = 0;
    /// With a null format only *size is set (the format's bytes); otherwise
    /// at most *size bytes are copied and *size becomes the bytes copied.
    virtual HRESULT ReadFormat(LONG position, LPVOID format, LONG* size) = 0;
    virtual HRESULT SetFormat(LONG position, LPVOID format, LONG size) = 0;
    /// Samples from start: with a null buffer only the sizes are told. A
    /// buffer smaller than one sample gives AVIERR_BUFFERTOOSMALL.
    virtual HRESULT Read(LONG start, LONG samples, LPVOID buffer, LONG bufferSize, LONG* bytesRead,
                         LONG* samplesRead) = 0;
    /// Appends samples (start is the stream's length, or -1 to append; a
    /// start beyond the end writes empty frames up to it).
    virtual HRESULT Write(LONG start, LONG samples, LPVOID data, LONG size, DWORD flags,
                          LONG* samplesWritten, LONG* bytesWritten) = 0;
    virtual HRESULT Delete(LONG start, LONG samples) = 0;
    virtual HRESULT ReadData(DWORD id, LPVOID data, LONG* size) = 0;
    virtual HRESULT WriteData(DWORD id, LPVOID data, LONG size) = 0;
    virtual HRESULT SetInfo(AVISTREAMINFOA* info, LONG size) = 0;

protected:
    virtual ~IAVIStream() = default;
};

struct IAVIFile
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT Info(AVIFILEINFOA* info, LONG size) = 0;
    /// The number-th stream of the type (any type when 0); AVIERR_NODATA.
    virtual HRESULT GetStream(PAVISTREAM* stream, DWORD type, LONG number) = 0;
    virtual HRESULT CreateStream(PAVISTREAM* stream, AVISTREAMINFOA* info) = 0;
    virtual HRESULT WriteData(DWORD id, LPVOID data, LONG size) = 0;
    virtual HRESULT ReadData(DWORD id, LPVOID data, LONG* size) = 0;
    virtual HRESULT EndRecord() = 0;
    virtual HRESULT DeleteStream(DWORD type, LONG number) = 0;

protected:
    virtual ~IAVIFile() = default;
};

struct IGetFrame
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    /// A packed DIB (header, colours, bottom-up bits) of the frame, valid
    /// until the next call; null on failure.
    virtual LPVOID GetFrame(LONG position) = 0;
    virtual HRESULT Begin(LONG start, LONG end, LONG rate) = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT SetFormat(LPBITMAPINFOHEADER format, LPVOID bits, int x, int y, int dx,
                              int dy) = 0;

protected:
    virtual ~IGetFrame() = default;
};

// ---- AVIFile functions ------------------------------------------------------------------
/// Counted per thread; the library works without them but callers pair them.
void AVIFileInit();
void AVIFileExit();

/// mode: OF_READ (with any OF_SHARE_ flag) reads; OF_CREATE | OF_WRITE
/// creates (replacing a file of that name). Writing an existing file
/// without OF_CREATE is not supported. handler must be null.
HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR name, UINT mode, LPVOID handler);
#define AVIFileOpen AVIFileOpenA
ULONG AVIFileAddRef(PAVIFILE file);
ULONG AVIFileRelease(PAVIFILE file);
HRESULT AVIFileInfoA(PAVIFILE file, LPAVIFILEINFOA info, LONG size);
#define AVIFileInfo AVIFileInfoA
HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, DWORD type, LONG number);
HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, LPAVISTREAMINFOA info);
#define AVIFileCreateStream AVIFileCreateStreamA

ULONG AVIStreamAddRef(PAVISTREAM stream);
ULONG AVIStreamRelease(PAVISTREAM stream);
HRESULT AVIStreamInfoA(PAVISTREAM stream, LPAVISTREAMINFOA info, LONG size);
#define AVIStreamInfo AVIStreamInfoA
LONG AVIStreamFindSample(PAVISTREAM stream, LONG position, LONG flags);
HRESULT AVIStreamReadFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG* size);
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size);
HRESULT AVIStreamRead(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize,
                      LONG* bytesRead, LONG* samplesRead);
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID data, LONG size,
                       DWORD flags, LONG* samplesWritten, LONG* bytesWritten);
/// First sample and number of samples; -1 on error.
LONG AVIStreamStart(PAVISTREAM stream);
LONG AVIStreamLength(PAVISTREAM stream);
/// The sample shown at a time in milliseconds and back; -1 on error.
LONG AVIStreamTimeToSample(PAVISTREAM stream, LONG time);
LONG AVIStreamSampleToTime(PAVISTREAM stream, LONG sample);

#define AVIStreamEnd(pavi) (AVIStreamStart(pavi) + AVIStreamLength(pavi))
#define AVIStreamNearestKeyFrame(pavi, l) AVIStreamFindSample(pavi, l, FIND_PREV | FIND_KEY)
#define AVIStreamPrevKeyFrame(pavi, l) AVIStreamFindSample(pavi, (l)-1, FIND_PREV | FIND_KEY)
#define AVIStreamNextKeyFrame(pavi, l) AVIStreamFindSample(pavi, (l) + 1, FIND_NEXT | FIND_KEY)
#define AVIStreamIsKeyFrame(pavi, l) (AVIStreamNearestKeyFrame(pavi, l) == (l))

/// Decoding to DIBs. wanted: null or AVIGETFRAMEF_BESTDISPLAYFMT for the
/// decoder's choice (8 bits for palette streams, else 24), or a header
/// asking 8, 24 or 32 bits (BI_RGB; width and height must be the
/// stream's or 0). Null when the stream cannot be decoded so.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, LPBITMAPINFOHEADER wanted);
LPVOID AVIStreamGetFrame(PGETFRAME frames, LONG position);
HRESULT AVIStreamGetFrameClose(PGETFRAME frames);

/// A stream that compresses each frame written into source (which it keeps
/// a reference to) with the compressor of the options (fccHandler 0:
/// uncompressed). Its SetFormat takes the uncompressed input format, checks
/// that the compressor takes it and sets the compressed format on source.
/// handler must be null.
HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source,
                                LPAVICOMPRESSOPTIONS options, LPVOID handler);

/// Asks the compression of each video stream through the compressor chooser
/// (other streams keep their options); FALSE when a choice was cancelled,
/// and then no options change. lpParms gets a global block with the
/// compressor's state when it has one; AVISaveOptionsFree frees lpFormat
/// and lpParms.
#define ICMF_CHOOSE_KEYFRAME 0x0001
#define ICMF_CHOOSE_DATARATE 0x0002
#define ICMF_CHOOSE_PREVIEW 0x0004
#define ICMF_CHOOSE_ALLCOMPRESSORS 0x0008
BOOL AVISaveOptions(HWND parent, UINT flags, int streams, PAVISTREAM* stream,
                    LPAVICOMPRESSOPTIONS* options);
HRESULT AVISaveOptionsFree(int streams, LPAVICOMPRESSOPTIONS* options);

// ---- the video compression manager ------------------------------------------------------
MRV_DECLARE_HANDLE(HIC);
MRV_DECLARE_HANDLE(HDRVR);

#define ICTYPE_VIDEO mmioFOURCC('v', 'i', 'd', 'c')
#define ICTYPE_AUDIO mmioFOURCC('a', 'u', 'd', 'c')
#define comptypeDIB mmioFOURCC('D', 'I', 'B', ' ')

#define ICERR_OK 0L
#define ICERR_DONTDRAW 1L
#define ICERR_NEWPALETTE 2L
#define ICERR_GOTOKEYFRAME 3L
#define ICERR_STOPDRAWING 4L
#define ICERR_UNSUPPORTED (-1L)
#define ICERR_BADFORMAT (-2L)
#define ICERR_MEMORY (-3L)
#define ICERR_INTERNAL (-4L)
#define ICERR_BADFLAGS (-5L)
#define ICERR_BADPARAM (-6L)
#define ICERR_BADSIZE (-7L)
#define ICERR_BADHANDLE (-8L)
#define ICERR_CANTUPDATE (-9L)
#define ICERR_ABORT (-10L)
#define ICERR_ERROR (-100L)
#define ICERR_BADBITDEPTH (-200L)
#define ICERR_BADIMAGESIZE (-201L)

#define ICMODE_COMPRESS 1
#define ICMODE_DECOMPRESS 2
#define ICMODE_FASTDECOMPRESS 3
#define ICMODE_QUERY 4
#define ICMODE_FASTCOMPRESS 5
#define ICMODE_DRAW 8

#define ICQUALITY_LOW 0
#define ICQUALITY_HIGH 10000
#define ICQUALITY_DEFAULT (-1)

// Driver messages.
#define DRV_LOAD 0x0001
#define DRV_ENABLE 0x0002
#define DRV_OPEN 0x0003
#define DRV_CLOSE 0x0004
#define DRV_DISABLE 0x0005
#define DRV_FREE 0x0006
#define DRV_USER 0x4000

#define ICM_USER (DRV_USER + 0x0000)
#define ICM_RESERVED_LOW (DRV_USER + 0x1000)
#define ICM_RESERVED ICM_RESERVED_LOW
#define ICM_GETSTATE (ICM_RESERVED + 0)
#define ICM_SETSTATE (ICM_RESERVED + 1)
#define ICM_GETINFO (ICM_RESERVED + 2)
#define ICM_CONFIGURE (ICM_RESERVED + 10)
#define ICM_ABOUT (ICM_RESERVED + 11)
#define ICM_GETDEFAULTQUALITY (ICM_RESERVED + 30)
#define ICM_GETQUALITY (ICM_RESERVED + 31)
#define ICM_SETQUALITY (ICM_RESERVED + 32)
#define ICM_COMPRESS_GET_FORMAT (ICM_USER + 4)
#define ICM_COMPRESS_GET_SIZE (ICM_USER + 5)
#define ICM_COMPRESS_QUERY (ICM_USER + 6)
#define ICM_COMPRESS_BEGIN (ICM_USER + 7)
#define ICM_COMPRESS (ICM_USER + 8)
#define ICM_COMPRESS_END (ICM_USER + 9)
#define ICM_DECOMPRESS_GET_FORMAT (ICM_USER + 10)
#define ICM_DECOMPRESS_QUERY (ICM_USER + 11)
#define ICM_DECOMPRESS_BEGIN (ICM_USER + 12)
#define ICM_DECOMPRESS (ICM_USER + 13)
#define ICM_DECOMPRESS_END (ICM_USER + 14)
#define ICM_DECOMPRESS_SET_PALETTE (ICM_USER + 29)
#define ICM_DECOMPRESS_GET_PALETTE (ICM_USER + 30)
#define ICM_GETDEFAULTKEYFRAMERATE (ICM_USER + 42)
#define ICM_DECOMPRESSEX_BEGIN (ICM_USER + 60)
#define ICM_DECOMPRESSEX_QUERY (ICM_USER + 61)
#define ICM_DECOMPRESSEX (ICM_USER + 62)
#define ICM_DECOMPRESSEX_END (ICM_USER + 63)

// ICINFO.dwFlags.
#define VIDCF_QUALITY 0x0001
#define VIDCF_CRUNCH 0x0002
#define VIDCF_TEMPORAL 0x0004
#define VIDCF_COMPRESSFRAMES 0x0008
#define VIDCF_DRAW 0x0010
#define VIDCF_FASTTEMPORALC 0x0020
#define VIDCF_FASTTEMPORALD 0x0080

typedef struct
{
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwVersion;
    DWORD dwVersionICM;
    char szName[16];
    char szDescription[128];
    char szDriver[128];
} ICINFO;

/// lParam2 of DRV_OPEN.
typedef struct
{
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwVersion;
    DWORD dwFlags; // the ICMODE_
    LRESULT dwError;
    LPVOID pV1Reserved;
    LPVOID pV2Reserved;
    DWORD dnDevNode;
} ICOPEN;

#define ICCOMPRESS_KEYFRAME 0x00000001L
typedef struct
{
    DWORD dwFlags;
    LPBITMAPINFOHEADER lpbiOutput;
    LPVOID lpOutput;
    LPBITMAPINFOHEADER lpbiInput;
    LPVOID lpInput;
    LPDWORD lpckid;
    LPDWORD lpdwFlags; // receives AVIIF_KEYFRAME
    LONG lFrameNum;
    DWORD dwFrameSize; // wanted size, 0 for any
    DWORD dwQuality;
    LPBITMAPINFOHEADER lpbiPrev;
    LPVOID lpPrev;
} ICCOMPRESS;

#define ICDECOMPRESS_HURRYUP 0x80000000L
#define ICDECOMPRESS_UPDATE 0x40000000L
#define ICDECOMPRESS_PREROLL 0x20000000L
#define ICDECOMPRESS_NULLFRAME 0x10000000L
#define ICDECOMPRESS_NOTKEYFRAME 0x08000000L
typedef struct
{
    DWORD dwFlags;
    LPBITMAPINFOHEADER lpbiInput;
    LPVOID lpInput;
    LPBITMAPINFOHEADER lpbiOutput;
    LPVOID lpOutput;
    DWORD ckid;
} ICDECOMPRESS;

typedef struct
{
    DWORD dwFlags;
    LPBITMAPINFOHEADER lpbiSrc;
    LPVOID lpSrc;
    LPBITMAPINFOHEADER lpbiDst;
    LPVOID lpDst;
    int xDst, yDst, dxDst, dyDst;
    int xSrc, ySrc, dxSrc, dySrc;
} ICDECOMPRESSEX;

/// A compressor as a driver procedure: DRV_OPEN (lParam2: ICOPEN*) returns
/// the instance id (0 refuses), later messages come with that id, DRV_CLOSE
/// ends it. DRV_LOAD/DRV_ENABLE come before the first open.
typedef LRESULT(CALLBACK* DRIVERPROC)(DWORD_PTR id, HDRVR driver, UINT message, LPARAM lParam1,
                                      LPARAM lParam2);

#define ICINSTALL_UNICODE 0x8000
#define ICINSTALL_FUNCTION 0x0001
#define ICINSTALL_DRIVER 0x0002
#define ICINSTALL_HDRV 0x0004
/// Only ICINSTALL_FUNCTION: lParam is the DRIVERPROC. An installed handler
/// hides a built-in of the same code until ICRemove.
BOOL ICInstall(DWORD fccType, DWORD fccHandler, LPARAM lParam, LPSTR description, UINT flags);
BOOL ICRemove(DWORD fccType, DWORD fccHandler, UINT flags);

/// The index-th compressor of the type (0: any), installed ones first; FALSE
/// past the last.
BOOL ICInfo(DWORD fccType, DWORD index, ICINFO* info);
/// Null when no compressor of that code opens in that mode.
HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode);
LRESULT ICClose(HIC hic);
LRESULT ICGetInfo(HIC hic, ICINFO* info, DWORD size);
LRESULT ICSendMessage(HIC hic, UINT message, DWORD_PTR lParam1, DWORD_PTR lParam2);
/// The compressor of that code when it takes the formats, else the first
/// that does (out may be null); null when none.
HIC ICLocate(DWORD fccType, DWORD fccHandler, LPBITMAPINFOHEADER in, LPBITMAPINFOHEADER out,
             WORD mode);

DWORD ICCompress(HIC hic, DWORD flags, LPBITMAPINFOHEADER outFormat, LPVOID outData,
                 LPBITMAPINFOHEADER inFormat, LPVOID inData, LPDWORD ckid, LPDWORD sampleFlags,
                 LONG frame, DWORD frameSize, DWORD quality, LPBITMAPINFOHEADER prevFormat,
                 LPVOID prevData);
/// An input of biSizeImage 0 is an empty frame: the output stays as it is.
DWORD ICDecompress(HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData,
                   LPBITMAPINFOHEADER outFormat, LPVOID outData);

#define ICCompressGetFormat(hic, in, out)                                                          \
    ICSendMessage(hic, ICM_COMPRESS_GET_FORMAT, (DWORD_PTR)(LPVOID)(in), (DWORD_PTR)(LPVOID)(out))
#define ICCompressGetFormatSize(hic, in) ((DWORD)ICCompressGetFormat(hic, in, nullptr))
#define ICCompressQuery(hic, in, out)                                                              \
    ICSendMessage(hic, ICM_COMPRESS_QUERY, (DWORD_PTR)(LPVOID)(in), (DWORD_PTR)(LPVOID)(out))
#define ICCompressBegin(hic, in, out)                                                              \
    ICSendMessage(hic, ICM_COMPRESS_BEGIN, (DWORD_PTR)(LPVOID)(in), (DWORD_PTR)(LPVOID)(out))
#define ICCompressGetSize(hic, in, out)                                                            \
    ((DWORD)ICSendMessage(hic, ICM_COMPRESS_GET_SIZE, (DWORD_PTR)(LPVOID)(in),                     \
                          (DWORD_PTR)(LPVOID)(out)))
#define ICCompressEnd(hic) ICSendMessage(hic, ICM_COMPRESS_END, 0, 0)
#define ICDecompressGetFormat(hic, in, out)                                                        \
    ICSendMessage(hic, ICM_DECOMPRESS_GET_FORMAT, (DWORD_PTR)(LPVOID)(in), (DWORD_PTR)(LPVOID)(out))
#define ICDecompressGetFormatSize(hic, in) ((DWORD)ICDecompressGetFormat(hic, in, nullptr))
#define ICDecompressQuery(hic, in, out)                                                            \
    ICSendMessage(hic, ICM_DECOMPRESS_QUERY, (DWORD_PTR)(LPVOID)(in), (DWORD_PTR)(LPVOID)(out))
#define ICDecompressBegin(hic, in, out)                                                            \
    ICSendMessage(hic, ICM_DECOMPRESS_BEGIN, (DWORD_PTR)(LPVOID)(in), (DWORD_PTR)(LPVOID)(out))
#define ICDecompressEnd(hic) ICSendMessage(hic, ICM_DECOMPRESS_END, 0, 0)
#define ICDecompressGetPalette(hic, in, out)                                                       \
    ICSendMessage(hic, ICM_DECOMPRESS_GET_PALETTE, (DWORD_PTR)(LPVOID)(in),                        \
                  (DWORD_PTR)(LPVOID)(out))
/// ICM_GETDEFAULTQUALITY / ICM_GETDEFAULTKEYFRAMERATE: lParam1 is a DWORD*
/// that receives the value; 0 when the compressor has none.
DWORD ICGetDefaultQuality(HIC hic);
DWORD ICGetDefaultKeyFrameRate(HIC hic);
#define ICGetStateSize(hic) ((DWORD)ICSendMessage(hic, ICM_GETSTATE, 0, 0))
#define ICGetState(hic, data, size)                                                                \
    ICSendMessage(hic, ICM_GETSTATE, (DWORD_PTR)(LPVOID)(data), (DWORD_PTR)(size))
#define ICSetState(hic, data, size)                                                                \
    ICSendMessage(hic, ICM_SETSTATE, (DWORD_PTR)(LPVOID)(data), (DWORD_PTR)(size))

/// ICM_DECOMPRESSEX_QUERY / _BEGIN / ICM_DECOMPRESSEX with an ICDECOMPRESSEX.
LRESULT ICDecompressExQuery(HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData,
                            int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER outFormat,
                            LPVOID outData, int xDst, int yDst, int dxDst, int dyDst);
LRESULT ICDecompressExBegin(HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData,
                            int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER outFormat,
                            LPVOID outData, int xDst, int yDst, int dxDst, int dyDst);
LRESULT ICDecompressEx(HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData, int xSrc,
                       int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER outFormat, LPVOID outData,
                       int xDst, int yDst, int dxDst, int dyDst);
#define ICDecompressExEnd(hic) ICSendMessage(hic, ICM_DECOMPRESSEX_END, 0, 0)

// ---- compressor variables and the chooser ----------------------------------------------
#define ICMF_COMPVARS_VALID 0x00000001
/// Bytes of the stored COMPVARS record.
#define COMPVARS_RECORD_SIZE 64

typedef struct
{
    LONG cbSize;   // sizeof(COMPVARS) or COMPVARS_RECORD_SIZE
    DWORD dwFlags; // ICMF_COMPVARS_VALID
    HIC hic;       // the open compressor, owned
    DWORD fccType;
    DWORD fccHandler;
    LPBITMAPINFO lpbiIn;  // global blocks (GlobalAlloc), owned:
    LPBITMAPINFO lpbiOut; // ICCompressorFree frees them
    LPVOID lpBitsOut;
    LPVOID lpBitsPrev;
    LONG lFrame;
    LONG lKey;      // key frame every lKey frames
    LONG lDataRate; // kilobytes per second
    LONG lQ;        // quality 0..10000
    LONG lKeyCount;
    LPVOID lpState;
    LONG cbState;
} COMPVARS, *PCOMPVARS;

/// Closes hic and frees the global blocks of lpbiIn, lpbiOut, lpBitsOut,
/// lpBitsPrev and lpState (each set to null); clears ICMF_COMPVARS_VALID.
void ICCompressorFree(PCOMPVARS vars);
/// Lets the user choose the compressor and its settings for frames of
/// the input format (a BITMAPINFO with its colours, or null). TRUE when
/// confirmed: vars is then valid (ICMF_COMPVARS_VALID) with the chosen
/// fccHandler, lQ, lKey and lDataRate and its hic opened to compress; a
/// cancel leaves vars as it was. data and title are passed to the chooser.
BOOL ICCompressorChoose(HWND parent, UINT flags, LPVOID input, LPVOID data, PCOMPVARS vars,
                        LPSTR title);

/// One compressor offered by the chooser.
typedef struct
{
    DWORD fccHandler;
    char szName[16];
    char szDescription[128];
    DWORD dwFlags;    // VIDCF_
    BOOL fTakesInput; // compresses the input format (TRUE without one)
    LONG lDefaultQ;   // ICQUALITY_DEFAULT when it has no quality
    LONG lDefaultKey;
} MrvCompressorEntry;

/// What a chooser shows and answers. On entry the selection and settings
/// are the stored ones (iSelected is -1 when the stored compressor is not
/// offered); a chooser that confirms sets iSelected to an entry that takes
/// the input, and the settings, and returns TRUE.
typedef struct
{
    HWND hwndParent;
    UINT uiFlags; // ICMF_CHOOSE_
    const BITMAPINFO* lpbiIn;
    LPVOID lpData;
    LPCSTR lpszTitle; // null: the chooser's own title
    UINT cEntries;
    const MrvCompressorEntry* lpEntries;
    int iSelected;
    LONG lQ;
    LONG lKey;
    LONG lDataRate;
} MrvCompressorChoice;

typedef BOOL (*MrvCompressorChooser)(MrvCompressorChoice* choice);
/// Installs the chooser (null: the non-interactive default); returns the
/// previous one.
MrvCompressorChooser MrvSetCompressorChooser(MrvCompressorChooser chooser);

/// The 64-byte record of vars: the 32-bit layout with cbSize 64 and hic,
/// lpbiIn, lpbiOut, lpBitsOut, lpBitsPrev, lpState written as 0.
void MrvCompVarsToRecord(const COMPVARS* vars, BYTE record[COMPVARS_RECORD_SIZE]);
/// Fills vars from a record: the numbers are copied, pointers and the
/// handle become null, cbState 0 and cbSize sizeof(COMPVARS). Nothing is
/// opened.
void MrvCompVarsFromRecord(const BYTE record[COMPVARS_RECORD_SIZE], COMPVARS* vars);

// ---- movie window ----------------------------------------------------------------
// The subset of the MCI movie window (MCIWnd) that pages use to show a
// movie: a child window that opens an AVI file through the AVI layer
// above, draws its current frame stretched over its destination rectangle
// (the client area unless set) and plays it on a timer at the stream's
// rate, from the start again when repetition is on. It has no tool bar and
// never resizes itself. MCIWNDF_NOOPEN refuses MCIWNDM_OPEN.

#define MCIWND_WINDOW_CLASS "MCIWndClass"

#define MCIWNDF_NOAUTOSIZEWINDOW 0x0001
#define MCIWNDF_NOPLAYBAR 0x0002
#define MCIWNDF_NOAUTOSIZEMOVIE 0x0004
#define MCIWNDF_NOMENU 0x0008
#define MCIWNDF_NOOPEN 0x8000

#define MCIWNDM_GETPOSITION (WM_USER + 102)
#define MCIWNDM_GETLENGTH (WM_USER + 104)
#define MCIWNDM_GETMODE (WM_USER + 106)
#define MCIWNDM_GETFILENAME (WM_USER + 124)
#define MCIWNDM_CHANGESTYLES (WM_USER + 135)
#define MCIWNDM_GETSTYLES (WM_USER + 136)
#define MCIWNDM_PUT_DEST (WM_USER + 143)
#define MCIWNDM_OPEN (WM_USER + 153)
#define MCIWNDM_SETREPEAT (WM_USER + 210)
#define MCIWNDM_GETREPEAT (WM_USER + 211)
#define MCIWNDM_SEEK (WM_USER + 212)

#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_STOP 0x0808

#define MCIERR_UNSUPPORTED_FUNCTION 274
#define MCIERR_FILE_NOT_FOUND 275

#define MCI_MODE_NOT_READY 524
#define MCI_MODE_STOP 525
#define MCI_MODE_PLAY 526

/// A movie window with the styles (WS_ ones and MCIWNDF_ ones in the low
/// word) and, unless null, the file opened. Null when it cannot be made.
HWND MCIWndCreateA(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file);
#define MCIWndCreate MCIWndCreateA

// The helpers send the window its messages.
/// 0 when the file opened (the window shows its first frame), else an
/// error; the file before is closed either way.
LRESULT MCIWndOpen(HWND hwnd, LPCSTR file, UINT flags);
LRESULT MCIWndClose(HWND hwnd);
LRESULT MCIWndPlay(HWND hwnd);
LRESULT MCIWndStop(HWND hwnd);
/// Frames of the open movie (0 without one); the frame shown now.
LONG MCIWndGetLength(HWND hwnd);
LONG MCIWndGetPosition(HWND hwnd);
LRESULT MCIWndSeek(HWND hwnd, LONG frame);
/// MCI_MODE_NOT_READY without a movie, else playing or stopped.
UINT MCIWndGetMode(HWND hwnd);
void MCIWndSetRepeat(HWND hwnd, BOOL on);
BOOL MCIWndGetRepeat(HWND hwnd);
/// The open file's name (empty without one) cut to `size` - 1 characters.
LRESULT MCIWndGetFileName(HWND hwnd, LPSTR buffer, UINT size);
LRESULT MCIWndChangeStyles(HWND hwnd, UINT mask, UINT value);
UINT MCIWndGetStyles(HWND hwnd);
LRESULT MCIWndPutDest(HWND hwnd, const RECT* rect);
