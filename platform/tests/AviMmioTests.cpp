// Multimedia file I/O: plain files, installable I/O procedures, AVI files
// read through them, and the global memory blocks.
#include "platform/tests/AviTestSupport.h"

#include "platform/globalmem.h"
#include "platform/mmio.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace avitest;

namespace
{
TEST(Mmio, PlainFileRoundTrip)
{
    TempDir dir;
    std::string path = dir.file("plain.bin");
    HMMIO out = mmioOpenA(path.data(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(mmioWrite(out, "hello, world", 12), 12);
    // Going back to offset 7 replaces the "w" without cutting off what follows: the file stays 12
    // bytes long and reads "hello, World".
    EXPECT_EQ(mmioSeek(out, 7, SEEK_SET), 7);
    EXPECT_EQ(mmioWrite(out, "W", 1), 1);
    EXPECT_EQ(mmioClose(out, 0), 0u);

    HMMIO in = mmioOpenA(path.data(), nullptr, MMIO_READ);
    ASSERT_NE(in, nullptr);
    char text[32] = {};
    EXPECT_EQ(mmioSeek(in, 0, SEEK_END), 12);
    // Offsets from the current position may be negative: 12 - 5 = 7.
    EXPECT_EQ(mmioSeek(in, -5, SEEK_CUR), 7);
    // Asking for 32 bytes with 5 left gives a short read, not an error. The zeroed buffer supplies
    // the terminator for the comparison below.
    EXPECT_EQ(mmioRead(in, text, 32), 5);
    EXPECT_STREQ(text, "World");
    EXPECT_EQ(mmioRead(in, text, 32), 0);
    EXPECT_EQ(mmioSeek(in, -1, SEEK_SET), -1);
    EXPECT_EQ(mmioClose(in, 0), 0u);
    // A handle that was already closed must be recognised and reported rather than closed again.
    EXPECT_EQ(mmioClose(in, 0), UINT(MMSYSERR_INVALHANDLE));

    MMIOINFO info{};
    std::string missing = dir.file("missing.bin");
    EXPECT_EQ(mmioOpenA(missing.data(), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, UINT(MMIOERR_FILENOTFOUND));
    // With MMIO_EXIST the result is a yes or no answer, not an open file, so it is not closed.
    EXPECT_NE(mmioOpenA(path.data(), nullptr, MMIO_EXIST), nullptr);
    EXPECT_EQ(mmioOpenA(missing.data(), nullptr, MMIO_EXIST), nullptr);
    // Short names are padded with blanks and long ones cut after four characters; case changes
    // only when MMIO_TOUPPER asks for it.
    EXPECT_EQ(mmioStringToFOURCCA("odb", MMIO_TOUPPER), mmioFOURCC('O', 'D', 'B', ' '));
    EXPECT_EQ(mmioStringToFOURCCA("avifile", 0), mmioFOURCC('a', 'v', 'i', 'f'));
}

// ---- an archive procedure: "folder/name.ARC+member" reads a member --------------------

std::mutex gArchiveLock;
// Maps the text after a name's first '+' to the member's bytes. The lock above guards it because a
// movie is also read on a second thread.
std::map<std::string, std::vector<BYTE>> gMembers;
std::atomic<int> gOpens{0};

// Each open handle owns a copy of its member, so reads need no lock and don't depend on the map.
struct Open
{
    std::vector<BYTE> bytes;
};

// The state of an open member lives in its MMIOINFO: adwInfo[0] holds the Open object and
// lDiskOffset the position. MMIOM_OPEN creates the object and MMIOM_CLOSE deletes it; reading and
// seeking move the offset in between.
LRESULT CALLBACK ArchiveProc(LPSTR raw, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    auto* info = reinterpret_cast<MMIOINFO*>(raw);
    auto* open = reinterpret_cast<Open*>(info->adwInfo[0]);
    switch (message)
    {
    case MMIOM_OPEN:
    {
        // MMIO_READ has no bit of its own, so reading is recognised by the absence of both writing
        // flags.
        if (info->dwFlags & (MMIO_WRITE | MMIO_READWRITE))
            return MMIOERR_CANNOTOPEN;
        std::string name = reinterpret_cast<const char*>(lParam1);
        size_t plus = name.find('+');
        std::lock_guard<std::mutex> guard(gArchiveLock);
        // Without a '+' the position is npos, and npos + 1 wraps to 0, so the whole name is looked
        // up without going out of range; the next line then refuses it.
        auto it = gMembers.find(name.substr(plus + 1));
        if (plus == std::string::npos || it == gMembers.end())
            return MMIOERR_CANNOTOPEN;
        // A mere question succeeds before anything is allocated or counted, so it needs no
        // matching close.
        if (info->dwFlags & (MMIO_PARSE | MMIO_EXIST))
            return 0;
        info->adwInfo[0] = reinterpret_cast<DWORD_PTR>(new Open{it->second});
        info->lDiskOffset = 0;
        ++gOpens;
        return 0;
    }
    case MMIOM_READ:
    {
        if (!open || size_t(info->lDiskOffset) >= open->bytes.size())
            return 0;
        // Limits the read to what is left: at offset 1 of 5 bytes, a request for 8 copies 4.
        size_t n = std::min(size_t(lParam2), open->bytes.size() - size_t(info->lDiskOffset));
        std::memcpy(reinterpret_cast<char*>(lParam1), open->bytes.data() + info->lDiskOffset, n);
        info->lDiskOffset += LONG(n);
        return LRESULT(n);
    }
    case MMIOM_SEEK:
    {
        if (!open)
            return 0;
        LONG length = LONG(open->bytes.size());
        LONG to = lParam2 == SEEK_CUR   ? info->lDiskOffset + LONG(lParam1)
                  : lParam2 == SEEK_END ? length - LONG(lParam1) // as the archive's procedure does
                                        : LONG(lParam1);
        // The unsigned comparison catches negative positions as well as those past the end, since
        // a negative number becomes a very large one. The position just behind the last byte is
        // allowed.
        if (DWORD(to) > DWORD(length))
            return -1;
        info->lDiskOffset = to;
        return to;
    }
    case MMIOM_CLOSE:
        delete open;
        info->adwInfo[0] = 0;
        --gOpens;
        return 0;
    default:
        return 0;
    }
}

// The code is the file extension in upper case padded with a blank, which is how ".arc" in a name
// finds this procedure.
const FOURCC kArc = mmioFOURCC('A', 'R', 'C', ' ');

class ArchiveProcedure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installing returns the procedure itself on success and null on failure.
        ASSERT_EQ(mmioInstallIOProcA(kArc, ArchiveProc, MMIO_INSTALLPROC), ArchiveProc);
    }
    void TearDown() override
    {
        EXPECT_EQ(mmioInstallIOProcA(kArc, ArchiveProc, MMIO_REMOVEPROC), ArchiveProc);
        // After the removal nothing may be found under the code, which catches a test that left a
        // second installation behind. The open count checked below likewise catches handles that
        // were never closed.
        EXPECT_EQ(mmioInstallIOProcA(kArc, nullptr, MMIO_FINDPROC), nullptr);
        std::lock_guard<std::mutex> guard(gArchiveLock);
        gMembers.clear();
        EXPECT_EQ(gOpens, 0);
    }
};

TEST_F(ArchiveProcedure, CompoundNamesGoToTheProcedure)
{
    {
        std::lock_guard<std::mutex> guard(gArchiveLock);
        // The literal is split because a hexadecimal escape takes in as many hexadecimal digits as
        // follow it: the "f" of "folder" would become part of \x01.
        gMembers["\x01"
                 "folder\x04\x02"
                 "name\x04"] = {'a', 'b', 'c', 'd', 'e'};
    }
    EXPECT_EQ(mmioInstallIOProcA(kArc, nullptr, MMIO_FINDPROC), ArchiveProc);
    std::string name = "/somewhere/lib.arc+\x01"
                       "folder\x04\x02"
                       "name\x04";
    HMMIO h = mmioOpenA(name.data(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(h, &info, 0), 0u);
    // The procedure code recorded in the handle shows who serves the file.
    EXPECT_EQ(info.fccIOProc, kArc);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_END), 5);
    EXPECT_EQ(mmioSeek(h, 1, SEEK_SET), 1);
    char text[8] = {};
    // From offset 1, four of the five bytes remain although 8 were asked for.
    EXPECT_EQ(mmioRead(h, text, 8), 4);
    EXPECT_STREQ(text, "bcde");
    EXPECT_EQ(mmioClose(h, 0), 0u);
    // Writing and unknown members are refused by the procedure.
    MMIOINFO error{};
    EXPECT_EQ(mmioOpenA(name.data(), &error, MMIO_CREATE | MMIO_WRITE), nullptr);
    EXPECT_EQ(error.wErrorRet, UINT(MMIOERR_CANNOTOPEN));
    std::string other = "/somewhere/lib.arc+nothing";
    EXPECT_EQ(mmioOpenA(other.data(), nullptr, MMIO_READ), nullptr);
    // Only asking leaves nothing open.
    EXPECT_NE(mmioOpenA(name.data(), nullptr, MMIO_EXIST), nullptr);
}

TEST_F(ArchiveProcedure, FolderNamesMayHoldPlus)
{
    TempDir dir;
    // The archive's name ends at the first '+' after a name of its extension.
    std::string name = dir.file("my+dir") + "/lib.arc+m";
    {
        std::lock_guard<std::mutex> guard(gArchiveLock);
        // This procedure takes the text after the first '+' as the member.
        gMembers[name.substr(name.find('+') + 1)] = {'x', 'y'};
    }
    // ArchiveProc searches for the text after the first '+', so this open succeeds only if it is
    // given the name unsplit, with the '+' of the folder still in it.
    HMMIO h = mmioOpenA(name.data(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(h, &info, 0), 0u);
    EXPECT_EQ(info.fccIOProc, kArc);
    EXPECT_EQ(mmioClose(h, 0), 0u);

    // A plain file whose name only looks compound stays a plain file, and
    // so does a name whose later '+' follows no procedure's extension.
    std::string plain = dir.file("a+b.arc+c");
    {
        FILE* f = std::fopen(plain.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("plain", f);
        std::fclose(f);
    }
    h = mmioOpenA(plain.data(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(mmioGetInfo(h, &info, 0), 0u);
    // The name contains ".arc+", but a file of exactly that name exists on disk and goes first, so
    // the standard file procedure serves it.
    EXPECT_EQ(info.fccIOProc, FOURCC_DOS);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_END), 5);
    EXPECT_EQ(mmioClose(h, 0), 0u);
    std::string none = dir.file("x+y.zzz+w");
    MMIOINFO error{};
    EXPECT_EQ(mmioOpenA(none.data(), &error, MMIO_READ), nullptr);
    // The error tells who refused: ArchiveProc would have answered MMIOERR_CANNOTOPEN, so this
    // name was tried as a plain file.
    EXPECT_EQ(error.wErrorRet, UINT(MMIOERR_FILENOTFOUND));
}

TEST_F(ArchiveProcedure, LaterInstallationsHideEarlierOnes)
{
    auto other = [](LPSTR, UINT, LPARAM, LPARAM) -> LRESULT { return MMIOERR_CANNOTOPEN; };
    // A lambda without captures converts to a function pointer. Keeping it in a variable gives the
    // calls below one address to compare with.
    LPMMIOPROC second = other;
    ASSERT_EQ(mmioInstallIOProcA(kArc, second, MMIO_INSTALLPROC | MMIO_GLOBALPROC), second);
    EXPECT_EQ(mmioInstallIOProcA(kArc, nullptr, MMIO_FINDPROC), second);
    EXPECT_EQ(mmioInstallIOProcA(kArc, second, MMIO_REMOVEPROC), second);
    // Removing the same procedure twice returns null and must not take ArchiveProc off in its
    // place.
    EXPECT_EQ(mmioInstallIOProcA(kArc, second, MMIO_REMOVEPROC), nullptr);
    EXPECT_EQ(mmioInstallIOProcA(kArc, nullptr, MMIO_FINDPROC), ArchiveProc);
}

TEST_F(ArchiveProcedure, MoviesPlayFromInsideAnArchiveOnAnyThread)
{
    // A real movie on disk, and the same bytes as an archive member.
    TempDir dir;
    std::string path = dir.file("movie.avi");
    {
        PAVIFILE file = nullptr;
        PAVISTREAM plain = nullptr, compressed = nullptr;
        ASSERT_TRUE(CreateVideoStream(path, &file, &plain, 8));
        AVICOMPRESSOPTIONS o{};
        o.fccHandler = mmioFOURCC('M', 'J', 'P', 'G');
        o.dwQuality = 8000;
        o.dwFlags = AVICOMPRESSF_VALID;
        // Frames written to the compressed stream are encoded and passed on to the plain one. The
        // format set on it next describes the uncompressed input.
        ASSERT_EQ(AVIMakeCompressedStream(&compressed, plain, &o, nullptr), AVIERR_OK);
        BITMAPINFOHEADER h{40, 21, 13, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        ASSERT_EQ(AVIStreamSetFormat(compressed, 0, &h, sizeof h), AVIERR_OK);
        for (int n = 0; n < 4; ++n)
        {
            Picture p = TestPicture(21, 13, n);
            // A row of 21 pixels has 63 bytes and is padded to 64. The picture starts at the top
            // and the frame at the bottom, so row y goes to row 12 - y.
            std::vector<BYTE> bits(size_t(Stride(21, 24)) * 13, 0);
            for (int y = 0; y < 13; ++y)
                std::memcpy(&bits[size_t(Stride(21, 24)) * (12 - y)], p.at(0, y), 21 * 3);
            ASSERT_EQ(AVIStreamWrite(compressed, n, 1, bits.data(), LONG(bits.size()),
                                     AVIIF_KEYFRAME, nullptr, nullptr),
                      AVIERR_OK);
        }
        // The wrapping stream goes first, then the one below it, then the file. The file must be
        // released before its bytes are read back below, or the movie might not be complete on
        // disk.
        AVIStreamRelease(compressed);
        AVIStreamRelease(plain);
        AVIFileRelease(file);
    }
    {
        std::lock_guard<std::mutex> guard(gArchiveLock);
        gMembers["movie"] = ReadBytes(path);
    }
    std::vector<Picture> direct = ReadAllFrames(path);
    ASSERT_EQ(direct.size(), 4u);
    // No file library.arc is ever created; the procedure finds the member by the text behind the
    // '+' alone.
    std::string name = dir.file("library.arc") + "+movie";

    std::vector<Picture> inside;
    // The procedure was installed on the main thread and must be found on this one too. Joining
    // before the comparison makes the result visible here.
    std::thread reader([&] { inside = ReadAllFrames(name); });
    reader.join();
    ASSERT_EQ(inside.size(), direct.size());
    // Both readings decode the same bytes, so not even a rounding difference is allowed.
    for (size_t n = 0; n < inside.size(); ++n)
        EXPECT_EQ(MaxDifference(inside[n], direct[n]), 0);

    // The procedure refuses writing, so no movie can be created there.
    PAVIFILE file = nullptr;
    EXPECT_EQ(AVIFileOpenA(&file, name.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_FILEOPEN);
}

TEST(Mmio, PlusWithoutAProcedureIsAPlainName)
{
    TempDir dir;
    std::string path = dir.file("a+b.unknownext");
    WriteBytes(path, {1, 2, 3});
    HMMIO h = mmioOpenA(path.data(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_END), 3);
    mmioClose(h, 0);
}

TEST(Mmio, MemoryFiles)
{
    char memory[8] = "abcdefg";
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = memory;
    // Seven of the eight bytes are handed over, which keeps the terminating zero out of reach of
    // writes.
    info.cchBuffer = 7;
    HMMIO h = mmioOpenA(nullptr, &info, MMIO_READWRITE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mmioSeek(h, 2, SEEK_SET), 2);
    EXPECT_EQ(mmioWrite(h, "XY", 2), 2);
    // The position is 4, and five more bytes would end at 9, beyond the 7 available. The write is
    // refused as a whole, so "efg" stays intact.
    EXPECT_EQ(mmioWrite(h, "12345", 5), -1); // no growing
    char out[8] = {};
    // A negative offset counts back from the end here: 7 - 3 = 4. ArchiveProc above takes the
    // opposite sign.
    EXPECT_EQ(mmioSeek(h, -3, SEEK_END), 4);
    EXPECT_EQ(mmioRead(h, out, 8), 3);
    EXPECT_STREQ(out, "efg");
    mmioClose(h, 0);
    // The buffer is the caller's own memory, so the two written bytes appear in it directly.
    EXPECT_STREQ(memory, "abXYefg");
}

TEST(GlobalMemory, BlocksAreTrackedAndForeignPointersRefused)
{
    HGLOBAL block = GlobalAlloc(GHND, 40);
    ASSERT_NE(block, nullptr);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(p[i], 0);
    EXPECT_EQ(GlobalSize(block), 40u);
    EXPECT_EQ(GlobalHandle(p), block);
    // The low byte of the flags is the lock count, 1 after a single GlobalLock.
    EXPECT_EQ(GlobalFlags(block) & 0xFF, 1u);
    GlobalUnlock(block);
    p[39] = 9;
    // Growing keeps the old contents, including the 9 in the last byte, and clears the added part.
    // The block may come back under another handle, so grown is used from here on.
    HGLOBAL grown = GlobalReAlloc(block, 80, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<BYTE*>(GlobalLock(grown))[39], 9);
    EXPECT_EQ(static_cast<BYTE*>(GlobalLock(grown))[79], 0);
    int local = 0;
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    // GlobalFree returns null on success and the handle itself on failure, so getting &local back
    // means that the foreign pointer was refused.
    EXPECT_EQ(GlobalFree(&local), static_cast<HGLOBAL>(&local));
    EXPECT_EQ(GlobalFree(grown), nullptr);
    EXPECT_EQ(GlobalFlags(grown), UINT(GMEM_INVALID_HANDLE));
}
} // namespace
