// The compression manager: compressors, their messages, the chooser and
// the compressor variables.
#include "platform/tests/AviTestSupport.h"

#include "platform/globalmem.h"

using namespace avitest;

namespace
{
// mmioFOURCC packs characters by value, so 'MJPG' and 'mjpg' are different numbers. Comparisons
// with these constants therefore also check that a compressor reports its handler in upper case.
const DWORD kDIB = mmioFOURCC('D', 'I', 'B', ' ');
const DWORD kMJPG = mmioFOURCC('M', 'J', 'P', 'G');

// biSizeImage uses the absolute height, so a top-down header with a negative height still gets a
// positive size: Rgb(7, -3, 8) has 8-byte rows and a size of 24.
BITMAPINFOHEADER Rgb(int width, int height, int bits)
{
    return BITMAPINFOHEADER{
        40, width, height, 1, WORD(bits), BI_RGB, DWORD(Stride(width, bits) * std::abs(height)),
        0,  0,     0,      0};
}

TEST(Icm, CompressorsAreListedAndLocated)
{
    std::vector<DWORD> codes;
    ICINFO info;
    // The second argument is a position in the list here, not a handler code. ICInfo returns FALSE
    // past the last compressor, which ends the loop.
    for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i)
        codes.push_back(info.fccHandler);
    EXPECT_NE(std::find(codes.begin(), codes.end(), kDIB), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), kMJPG), codes.end());
    // An unknown handler has to give null rather than some other compressor; falling back to
    // another one is the job of ICLocate below.
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, mmioFOURCC('X', 'V', 'I', 'D'), ICMODE_DECOMPRESS), nullptr);

    HIC lower = ICOpen(ICTYPE_VIDEO, mmioFOURCC('m', 'j', 'p', 'g'), ICMODE_COMPRESS);
    ASSERT_NE(lower, nullptr);
    ICINFO full{};
    // A successful ICGetInfo returns the number of bytes it filled in. The same structure is used
    // again in the loop further down.
    EXPECT_EQ(ICGetInfo(lower, &full, sizeof full), LRESULT(sizeof full));
    EXPECT_EQ(full.fccHandler, kMJPG);
    EXPECT_TRUE(full.dwFlags & VIDCF_QUALITY);
    EXPECT_EQ(ICGetDefaultQuality(lower), 7500u);
    ICClose(lower);
    // The closed handle must be recognised as stale and answered with an error code, not passed on
    // to a driver.
    EXPECT_EQ(ICSendMessage(lower, ICM_GETINFO, 0, 0), ICERR_BADHANDLE);

    // The handler named first, then whichever takes the format.
    BITMAPINFOHEADER rgb = Rgb(5, 4, 24);
    // The three headers differ in biCompression alone, so that field decides which compressor
    // accepts them.
    BITMAPINFOHEADER jpeg = rgb;
    jpeg.biCompression = kMJPG;
    BITMAPINFOHEADER other = rgb;
    other.biCompression = mmioFOURCC('X', 'V', 'I', 'D');
    // Each tuple holds the handler asked for, the input format and the handler that should answer.
    // Asking for kMJPG with uncompressed input ends at kDIB, and kDIB with JPEG input ends at
    // kMJPG: a named handler that can't take the format is passed over. An expected value of 0
    // means that nothing is found.
    for (auto [handler, format, expected] :
         {std::tuple{DWORD(0), &rgb, kDIB}, std::tuple{kMJPG, &rgb, kDIB},
          std::tuple{kDIB, &jpeg, kMJPG}, std::tuple{DWORD(0), &other, DWORD(0)}})
    {
        HIC hic = ICLocate(ICTYPE_VIDEO, handler, format, nullptr, ICMODE_DECOMPRESS);
        if (!expected)
        {
            EXPECT_EQ(hic, nullptr);
            continue;
        }
        ASSERT_NE(hic, nullptr);
        ICGetInfo(hic, &full, sizeof full);
        EXPECT_EQ(full.fccHandler, expected);
        ICClose(hic);
    }
}

TEST(Icm, FullFramesKeepPaletteAndPixels)
{
    HIC hic = ICOpen(ICTYPE_VIDEO, kDIB, ICMODE_COMPRESS);
    ASSERT_NE(hic, nullptr);
    // 1064 bytes hold a 40-byte header and a full palette of 256 four-byte entries, so the palette
    // can be written straight behind the header.
    std::vector<BYTE> in(1064, 0), out(1064, 0);
    auto* hin = reinterpret_cast<BITMAPINFOHEADER*>(in.data());
    *hin = Rgb(7, -3, 8); // top-down input
    // With three colours used, the palette takes 3 * 4 = 12 bytes instead of the 1024 of a full
    // one, which is why the format size below is 40 + 12.
    hin->biClrUsed = 3;
    // Entries are stored as blue, green, red and a reserved byte. The length is given explicitly
    // because the literal contains zero bytes that would end a string copy.
    std::memcpy(in.data() + 40, "\x10\x20\x30\x00\x40\x50\x60\x00\x70\x80\x90\x00", 12);
    ASSERT_EQ(ICCompressQuery(hic, hin, nullptr), ICERR_OK);
    EXPECT_EQ(ICCompressGetFormatSize(hic, hin), 40u + 12u);
    ASSERT_EQ(ICCompressGetFormat(hic, hin, out.data()), ICERR_OK);
    auto* hout = reinterpret_cast<BITMAPINFOHEADER*>(out.data());
    EXPECT_EQ(hout->biHeight, 3); // written bottom-up
    EXPECT_EQ(hout->biClrUsed, 3u);
    // Offset 40 skips the header, 8 skips two palette entries, and 2 selects red in the third
    // entry.
    EXPECT_EQ(out[40 + 8 + 2], 0x90);
    // The output format must be filled in before this line, since ICCompressGetSize works from
    // both headers.
    std::vector<BYTE> pixels(8 * 3), packed(ICCompressGetSize(hic, hin, hout));
    // Rows of 7 indices are padded to 8 bytes, and the remainder by 3 keeps each index within the
    // three palette entries. Pixel (1, 0) gets index 1 and, after the flip, has to turn up at
    // packed[17].
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            pixels[size_t(y * 8 + x)] = BYTE((x + y) % 3);
    DWORD ckid = 0, flags = 0;
    ASSERT_EQ(ICCompress(hic, ICCOMPRESS_KEYFRAME, hout, packed.data(), hin, pixels.data(), &ckid,
                         &flags, 0, 0, 10000, nullptr, nullptr),
              DWORD(ICERR_OK));
    EXPECT_EQ(flags, DWORD(AVIIF_KEYFRAME));
    EXPECT_EQ(ckid, DWORD(cktypeDIBbits));
    // The top row comes last in a bottom-up frame.
    EXPECT_EQ(packed[2 * 8 + 1], pixels[0 * 8 + 1]);
    ICClose(hic);

    // Decoded to 24 bits through the palette; an empty frame changes nothing.
    hic = ICLocate(ICTYPE_VIDEO, 0, hout, nullptr, ICMODE_DECOMPRESS);
    ASSERT_NE(hic, nullptr);
    BITMAPINFOHEADER rgb = Rgb(7, 3, 24);
    ASSERT_EQ(ICDecompressQuery(hic, hout, &rgb), ICERR_OK);
    // The 0xEE filling makes bytes the decoder failed to write stand out from the expected
    // colours.
    std::vector<BYTE> decoded(rgb.biSizeImage, 0xEE);
    ASSERT_EQ(ICDecompress(hic, 0, hout, packed.data(), &rgb, decoded.data()), DWORD(ICERR_OK));
    Picture p = FromDib(&rgb, decoded.data());
    // The picture is addressed from the top left in blue, green, red order. Pixel (0, 0) has index
    // 0 and blue 0x10, (1, 0) has index 1 and green 0x50, and (2, 1) has index (2 + 1) % 3 = 0 and
    // red 0x30. Rows in the wrong order would break the last one.
    EXPECT_EQ(p.at(0, 0)[0], 0x10);
    EXPECT_EQ(p.at(1, 0)[1], 0x50);
    EXPECT_EQ(p.at(2, 1)[2], 0x30);
    std::vector<BYTE> before = decoded;
    BITMAPINFOHEADER empty = *hout;
    // A size of zero means that the frame repeats the one before it: the call succeeds and the
    // output buffer keeps the previous picture.
    empty.biSizeImage = 0;
    EXPECT_EQ(ICDecompress(hic, 0, &empty, packed.data(), &rgb, decoded.data()), DWORD(ICERR_OK));
    EXPECT_EQ(decoded, before);
    // Too few bytes for the rows is refused.
    BITMAPINFOHEADER shortFrame = *hout;
    // Three rows of 8 bytes need 24, so 10 bytes can't hold the frame and the call must fail.
    shortFrame.biSizeImage = 10;
    EXPECT_NE(ICDecompress(hic, 0, &shortFrame, packed.data(), &rgb, decoded.data()),
              DWORD(ICERR_OK));
    // No 8-bit output from a 24-bit input, nor a stretched one.
    BITMAPINFOHEADER eight = Rgb(7, 3, 8), wide = Rgb(9, 3, 24);
    EXPECT_NE(ICDecompressQuery(hic, &rgb, &eight), ICERR_OK);
    EXPECT_NE(ICDecompressQuery(hic, hout, &wide), ICERR_OK);
    ICClose(hic);
}

// ---- a compressor of our own, installed -------------------------------------------

int gInstalledOpens = 0;
// The manager hands back as id whatever DRV_OPEN returned. Returning 42 there and checking it in
// DRV_CLOSE shows that the value survives the life of the handle.
LRESULT CALLBACK FakeDriver(DWORD_PTR id, HDRVR, UINT message, LPARAM lParam1, LPARAM)
{
    switch (message)
    {
    case DRV_OPEN:
        ++gInstalledOpens;
        return 42;
    case DRV_CLOSE:
        EXPECT_EQ(id, 42u);
        return 1;
    case ICM_GETINFO:
    {
        // Only the name is written; returning the full structure size reports success to the
        // caller.
        auto* info = reinterpret_cast<ICINFO*>(lParam1);
        std::strcpy(info->szName, "Fake");
        return sizeof(ICINFO);
    }
    case ICM_COMPRESS_QUERY:
        // Takes only 32-bit frames.
        return reinterpret_cast<BITMAPINFOHEADER*>(lParam1)->biBitCount == 32 ? ICERR_OK
                                                                              : ICERR_BADFORMAT;
    default:
        // Compressor messages start at DRV_USER and are declined here. Lower numbers are general
        // driver messages, such as loading and enabling, and get 1 for success.
        return message >= DRV_USER ? ICERR_UNSUPPORTED : 1;
    }
}

TEST(Icm, InstalledCompressorsHideBuiltInOnes)
{
    // ICINSTALL_FUNCTION says that the LPARAM carries a function pointer rather than a driver's
    // name.
    ASSERT_TRUE(ICInstall(ICTYPE_VIDEO, kMJPG, reinterpret_cast<LPARAM>(FakeDriver),
                          const_cast<LPSTR>("fake"), ICINSTALL_FUNCTION));
    HIC hic = ICOpen(ICTYPE_VIDEO, kMJPG, ICMODE_COMPRESS);
    ASSERT_NE(hic, nullptr);
    // The exact count works because no other test here installs FakeDriver, and it shows that
    // installing and opening together send a single DRV_OPEN.
    EXPECT_EQ(gInstalledOpens, 1);
    ICINFO info{};
    ICGetInfo(hic, &info, sizeof info);
    EXPECT_STREQ(info.szName, "Fake");
    ICClose(hic);
    EXPECT_TRUE(ICRemove(ICTYPE_VIDEO, kMJPG, 0));
    // The second removal finds nothing: the first one took the installation away, and the built-in
    // compressor of the same code is not removable this way.
    EXPECT_FALSE(ICRemove(ICTYPE_VIDEO, kMJPG, 0));
    hic = ICOpen(ICTYPE_VIDEO, kMJPG, ICMODE_COMPRESS);
    // info still says "Fake" from the earlier call, so the name below can only come from the
    // built-in compressor answering again.
    ICGetInfo(hic, &info, sizeof info);
    EXPECT_STREQ(info.szName, "MJPEG");
    ICClose(hic);
}

// ---- choosing a compressor -------------------------------------------------------------

COMPVARS FreshVars()
{
    COMPVARS v{};
    // The size has to be set because the library checks it; ICCompressorFree leaves a structure of
    // any other size untouched.
    v.cbSize = sizeof v;
    return v;
}

// RecordingChooser leaves what it was shown in these globals, and gPick tells it what to answer: a
// handler code to select, or 0 to cancel.
MrvCompressorChoice gSeen;
std::vector<MrvCompressorEntry> gSeenEntries;
DWORD gPick = 0;
BOOL RecordingChooser(MrvCompressorChoice* choice)
{
    // Copying the structure copies only the pointer to the entries, so the entries themselves are
    // copied separately to be readable after the call. Both happen before the cancel check, which
    // lets a cancelled call be examined too.
    gSeen = *choice;
    gSeenEntries.assign(choice->lpEntries, choice->lpEntries + choice->cEntries);
    if (!gPick)
        return FALSE;
    // If gPick is not in the list, iSelected keeps the value it came in with.
    for (UINT i = 0; i < choice->cEntries; ++i)
        if (choice->lpEntries[i].fccHandler == gPick)
            choice->iSelected = int(i);
    choice->lQ = 5000;
    choice->lKey = 3;
    choice->lDataRate = 0;
    return TRUE;
}

// Restores the previous chooser when the scope ends, including the early return of a failed
// ASSERT, so later tests don't inherit this one.
struct ChooserGuard
{
    explicit ChooserGuard(MrvCompressorChooser c) { previous = MrvSetCompressorChooser(c); }
    ~ChooserGuard() { MrvSetCompressorChooser(previous); }
    MrvCompressorChooser previous;
};

TEST(Icm, TheDefaultChoiceKeepsStoredOptionsOrTakesTheFirst)
{
    std::vector<BYTE> input(1064, 0);
    *reinterpret_cast<BITMAPINFOHEADER*>(input.data()) = Rgb(320, 200, 24);
    COMPVARS v = FreshVars();
    // The structure isn't marked valid, so there are no stored options to keep and the choice
    // falls on the first compressor in the list.
    ASSERT_TRUE(ICCompressorChoose(nullptr, ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE,
                                   input.data(), nullptr, &v, nullptr));
    EXPECT_TRUE(v.dwFlags & ICMF_COMPVARS_VALID);
    EXPECT_EQ(v.fccType, ICTYPE_VIDEO);
    EXPECT_NE(v.hic, nullptr);
    ICINFO first{};
    ICInfo(ICTYPE_VIDEO, 0, &first);
    EXPECT_EQ(v.fccHandler, first.fccHandler);
    ICCompressorFree(&v);
    EXPECT_EQ(v.hic, nullptr);

    // Stored options stay as they are.
    v = FreshVars();
    // The valid flag marks the fields below as stored options. hic stays null and must be opened
    // by the call.
    v.dwFlags = ICMF_COMPVARS_VALID;
    v.fccType = ICTYPE_VIDEO;
    v.fccHandler = kMJPG;
    v.lQ = 6100;
    v.lKey = 15;
    v.lDataRate = 300;
    ASSERT_TRUE(ICCompressorChoose(nullptr, 0, input.data(), nullptr, &v, nullptr));
    EXPECT_EQ(v.fccHandler, kMJPG);
    EXPECT_EQ(v.lQ, 6100);
    EXPECT_EQ(v.lDataRate, 300);
    ASSERT_NE(v.hic, nullptr);
    ICINFO info{};
    ICGetInfo(v.hic, &info, sizeof info);
    EXPECT_EQ(info.fccHandler, kMJPG);
    ICCompressorFree(&v);

    // Nothing compresses 16-bit frames: nothing to confirm.
    *reinterpret_cast<BITMAPINFOHEADER*>(input.data()) = Rgb(320, 200, 16);
    // Asking for all compressors would also list those that can't take the input, yet with none
    // that can there is still nothing to confirm.
    v = FreshVars();
    EXPECT_FALSE(ICCompressorChoose(nullptr, ICMF_CHOOSE_ALLCOMPRESSORS, input.data(), nullptr, &v,
                                    nullptr));
    EXPECT_FALSE(v.dwFlags & ICMF_COMPVARS_VALID);
}

TEST(Icm, AnInstalledChooserDecides)
{
    ChooserGuard guard(RecordingChooser);
    std::vector<BYTE> input(1064, 0);
    *reinterpret_cast<BITMAPINFOHEADER*>(input.data()) = Rgb(33, 17, 24);
    COMPVARS v = FreshVars();
    v.dwFlags = ICMF_COMPVARS_VALID;
    v.fccHandler = kDIB;
    v.lQ = 7500;
    // The block comes from GlobalAllocPtr because the library releases it when the compressor
    // changes or the variables are freed.
    v.lpbiOut = static_cast<LPBITMAPINFO>(GlobalAllocPtr(GHND, 40));
    char title[] = "Movie";

    gPick = 0; // cancel
    // Cancelling must leave the whole structure as it was, pointers and handle included, hence the
    // comparison of bytes.
    COMPVARS before = v;
    EXPECT_FALSE(
        ICCompressorChoose(nullptr, ICMF_CHOOSE_KEYFRAME, input.data(), nullptr, &v, title));
    EXPECT_EQ(std::memcmp(&before, &v, sizeof v), 0);
    EXPECT_STREQ(gSeen.lpszTitle, "Movie");
    EXPECT_EQ(gSeen.uiFlags, UINT(ICMF_CHOOSE_KEYFRAME));
    ASSERT_GE(gSeenEntries.size(), 2u);
    // The index is checked before it is used as a subscript. It must point at the stored handler
    // although fccType was left at 0.
    ASSERT_GE(gSeen.iSelected, 0);
    EXPECT_EQ(gSeenEntries[size_t(gSeen.iSelected)].fccHandler, kDIB);
    EXPECT_EQ(gSeen.lQ, 7500);
    // Without ICMF_CHOOSE_ALLCOMPRESSORS the list is already narrowed to compressors that accept
    // this input.
    for (const auto& e : gSeenEntries)
        EXPECT_TRUE(e.fTakesInput);

    gPick = kMJPG;
    ASSERT_TRUE(ICCompressorChoose(nullptr, 0, input.data(), nullptr, &v, title));
    EXPECT_EQ(v.fccHandler, kMJPG);
    EXPECT_EQ(v.lQ, 5000);
    EXPECT_EQ(v.lKey, 3);
    EXPECT_EQ(v.lpbiOut, nullptr); // the old compressor's output format is gone
    ICCompressorFree(&v);
}

TEST(Icm, FreeingReleasesTheBlocksAndTheCompressor)
{
    COMPVARS v = FreshVars();
    v.hic = ICOpen(ICTYPE_VIDEO, kDIB, ICMODE_COMPRESS);
    v.lpbiOut = static_cast<LPBITMAPINFO>(GlobalAllocPtr(GHND, 1064));
    v.lpState = GlobalAllocPtr(GHND, 16);
    v.cbState = 16;
    v.dwFlags = ICMF_COMPVARS_VALID;
    // Freeing clears the fields, so the handles are saved first; they are the means to tell
    // released blocks from pointers that were merely set to null.
    HIC hic = v.hic;
    HGLOBAL out = GlobalHandle(v.lpbiOut), state = GlobalHandle(v.lpState);
    ICCompressorFree(&v);
    EXPECT_EQ(v.hic, nullptr);
    EXPECT_EQ(v.lpbiOut, nullptr);
    EXPECT_EQ(v.lpState, nullptr);
    EXPECT_EQ(v.cbState, 0);
    EXPECT_FALSE(v.dwFlags & ICMF_COMPVARS_VALID);
    EXPECT_EQ(GlobalFlags(out), UINT(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalFlags(state), UINT(GMEM_INVALID_HANDLE));
    EXPECT_EQ(ICSendMessage(hic, ICM_GETINFO, 0, 0), ICERR_BADHANDLE);
    // A structure of another size is left alone.
    COMPVARS odd{};
    odd.cbSize = 12;
    odd.dwFlags = ICMF_COMPVARS_VALID;
    ICCompressorFree(&odd);
    EXPECT_EQ(odd.dwFlags, DWORD(ICMF_COMPVARS_VALID));
}

TEST(Icm, CompressorVariablesRecordHasThe32BitLayout)
{
    COMPVARS v = FreshVars();
    v.dwFlags = ICMF_COMPVARS_VALID;
    // This handle and the lpState address are never followed. They are non-null so that the zeros
    // in the record prove they were dropped.
    v.hic = reinterpret_cast<HIC>(0x1234);
    v.fccType = ICTYPE_VIDEO;
    v.fccHandler = kMJPG;
    v.lpState = &v;
    // Different values in the numeric fields make two exchanged offsets show up.
    v.lFrame = 5;
    v.lKey = 15;
    v.lDataRate = 300;
    v.lQ = 7500;
    v.lKeyCount = 2;
    v.cbState = 0;
    BYTE record[COMPVARS_RECORD_SIZE];
    MrvCompVarsToRecord(&v, record);
    // Puts four bytes together with the lowest first, so 0x40 0 0 0 at offset 0 reads as 64, the
    // record's own size and not that of COMPVARS.
    auto at = [&](int offset)
    {
        return DWORD(record[offset] | record[offset + 1] << 8 | record[offset + 2] << 16 |
                     record[offset + 3] << 24);
    };
    EXPECT_EQ(at(0), 64u);
    EXPECT_EQ(at(4), DWORD(ICMF_COMPVARS_VALID));
    EXPECT_EQ(at(8), 0u); // hic
    EXPECT_EQ(at(12), DWORD(ICTYPE_VIDEO));
    EXPECT_EQ(at(16), kMJPG);
    // Addresses mean nothing once the record is read back, so their four-byte slots hold zero.
    for (int pointer : {20, 24, 28, 32, 56})
        EXPECT_EQ(at(pointer), 0u);
    EXPECT_EQ(at(36), 5u);
    EXPECT_EQ(at(40), 15u);
    EXPECT_EQ(at(44), 300u);
    EXPECT_EQ(at(48), 7500u);
    EXPECT_EQ(at(52), 2u);
    COMPVARS back{};
    MrvCompVarsFromRecord(record, &back);
    // Reading back sets the size of the structure in memory rather than the 64 stored in the
    // record; otherwise ICCompressorFree would ignore it.
    EXPECT_EQ(back.cbSize, LONG(sizeof(COMPVARS)));
    EXPECT_EQ(back.fccHandler, kMJPG);
    EXPECT_EQ(back.lQ, 7500);
    EXPECT_EQ(back.lKey, 15);
    EXPECT_EQ(back.lDataRate, 300);
    EXPECT_EQ(back.hic, nullptr);
    EXPECT_EQ(back.lpState, nullptr);
}

TEST(Icm, SaveOptionsAskForEachVideoStream)
{
    TempDir dir;
    std::string path = dir.file("s.avi");
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr;
    ASSERT_TRUE(CreateVideoStream(path, &file, &stream));
    BITMAPINFOHEADER h = Rgb(16, 8, 24);
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, &h, sizeof h), AVIERR_OK);
    AVICOMPRESSOPTIONS options{};
    LPAVICOMPRESSOPTIONS list[1] = {&options};
    {
        ChooserGuard guard(RecordingChooser);
        // The chooser's lQ of 5000 and lKey of 3 should arrive as dwQuality and dwKeyFrameEvery.
        gPick = kMJPG;
        ASSERT_TRUE(AVISaveOptions(nullptr, 0, 1, &stream, list));
        EXPECT_EQ(options.fccHandler, kMJPG);
        EXPECT_EQ(options.dwQuality, 5000u);
        EXPECT_EQ(options.dwKeyFrameEvery, 3u);
        EXPECT_TRUE(options.dwFlags & AVICOMPRESSF_VALID);
        gPick = 0;
        AVICOMPRESSOPTIONS kept = options;
        EXPECT_FALSE(AVISaveOptions(nullptr, 0, 1, &stream, list));
        EXPECT_EQ(std::memcmp(&kept, &options, sizeof kept), 0);
    }
    // AVISaveOptionsFree releases this block, so it must be global memory; the saved handle shows
    // afterwards that it is really gone.
    options.lpParms = GlobalAllocPtr(GHND, 8);
    options.cbParms = 8;
    HGLOBAL parms = GlobalHandle(options.lpParms);
    EXPECT_EQ(AVISaveOptionsFree(1, list), AVIERR_OK);
    EXPECT_EQ(options.lpParms, nullptr);
    EXPECT_EQ(GlobalFlags(parms), UINT(GMEM_INVALID_HANDLE));
    AVIStreamRelease(stream);
    AVIFileRelease(file);
}
} // namespace
