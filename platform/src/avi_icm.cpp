// The video compression manager: installed and built-in compressors, their
// instances, the compressor chooser and the compressor variables.
#include "platform/globalmem.h"
#include "platform/src/avi_internal.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

// Records keep these sizes: a header of 40 bytes, a full format of 1064.
static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(RGBQUAD) == 4);
// The wider total works out as 40 + 256 * 4 = 1064. If packing changes either structure, the build
// stops here instead of header and palette offsets shifting at run time.
static_assert(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) == 1064);

namespace mrv::avi
{
// Works byte by byte from the lowest, so 'mjpg' (0x67706A6D) becomes 'MJPG' (0x47504A4D). Each
// byte is masked to 0..255 before toupper, which has no defined result for other values except
// EOF. Use it on both sides of a comparison; stored codes keep the case they came with.
DWORD UpperFourcc(DWORD code)
{
    DWORD out = 0;
    for (int i = 0; i < 4; ++i)
        out |= DWORD(std::toupper(int((code >> (8 * i)) & 0xFF))) << (8 * i);
    return out;
}

namespace
{
// One registered compressor. The pair of type and handler identifies it, with the handler compared
// regardless of case. The loaded flag records that proc has had DRV_LOAD and DRV_ENABLE, which
// ICOpen sends on first use and ICRemove undoes.
struct Driver
{
    DWORD type;
    DWORD handler;
    DRIVERPROC proc;
    std::string description;
    bool loaded = false;
};

// An open compressor; its address is the HIC handed to callers and also the HDRVR passed to the
// driver procedure. It holds a copy of the Driver because the entries of Installed() move or
// vanish when compressors are installed or removed. The id is what DRV_OPEN returned and goes
// first in each later message.
struct Instance
{
    Driver driver;
    DWORD_PTR id;
};

// Guards Installed(), BuiltIn() and Instances(). The mutex is not recursive, so code that holds it
// must not call an IC function that takes it again.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// Kept in order of installation, so the newest is last and searches run backwards. The vector is
// allocated once and not destroyed, so calls made while the program exits still find it.
std::vector<Driver>& Installed()
{
    static auto* drivers = new std::vector<Driver>();
    return *drivers;
}

std::vector<Driver>& BuiltIn()
{
    static auto* drivers = new std::vector<Driver>{
        {ICTYPE_VIDEO, mmioFOURCC('D', 'I', 'B', ' '), DibDriver, "Full Frames (Uncompressed)"},
        {ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), MjpgDriver, "Motion JPEG"},
    };
    return *drivers;
}

// The set of live handles, against which Get checks each HIC. ICOpen adds an instance after its
// driver has accepted DRV_OPEN, and ICClose takes it out before DRV_CLOSE.
std::unordered_set<Instance*>& Instances()
{
    static auto* instances = new std::unordered_set<Instance*>();
    return *instances;
}

/// Every compressor in the order offered: installed ones (latest first),
/// then the built-ins that none of them hides.
std::vector<Driver*> AllDrivers(DWORD type)
{
    // The caller must hold Lock() and drop the pointers before releasing it, since they point into
    // the vectors. Type 0 matches every type. Example: with 'mjpg' installed twice as video, the
    // list holds the later one, then the built-in 'DIB '; the earlier install and the built-in
    // 'MJPG' are both hidden.
    std::vector<Driver*> all;
    auto& installed = Installed();
    for (auto it = installed.rbegin(); it != installed.rend(); ++it)
        if (type == 0 || it->type == type)
        {
            bool hidden = false;
            for (Driver* d : all)
                hidden |=
                    d->type == it->type && UpperFourcc(d->handler) == UpperFourcc(it->handler);
            if (!hidden)
                all.push_back(&*it);
        }
    for (auto& b : BuiltIn())
        if (type == 0 || b.type == type)
        {
            bool hidden = false;
            for (Driver* d : all)
                hidden |= d->type == b.type && UpperFourcc(d->handler) == UpperFourcc(b.handler);
            if (!hidden)
                all.push_back(&b);
        }
    return all;
}

// The handle is looked up by value and not dereferenced, so a null, closed or made-up one gives
// nullptr. The lock ends with this call, so the caller uses the result without it.
Instance* Get(HIC hic)
{
    auto* instance = reinterpret_cast<Instance*>(hic);
    std::lock_guard<std::mutex> guard(Lock());
    return Instances().count(instance) ? instance : nullptr;
}

// Null selects DefaultChooser. It is atomic because MrvSetCompressorChooser may replace it while
// another thread is inside ICCompressorChoose.
std::atomic<MrvCompressorChooser> gChooser{nullptr};

// Keeps a preselected entry that takes the input, with the quality and key values already in the
// choice. Otherwise it picks the first entry that does and loads that entry's defaults. It fails
// when no entry takes the input, as with an empty list.
BOOL DefaultChooser(MrvCompressorChoice* choice)
{
    if (choice->iSelected >= 0 && UINT(choice->iSelected) < choice->cEntries &&
        choice->lpEntries[choice->iSelected].fTakesInput)
        return TRUE;
    for (UINT i = 0; i < choice->cEntries; ++i)
        if (choice->lpEntries[i].fTakesInput)
        {
            choice->iSelected = int(i);
            choice->lQ = choice->lpEntries[i].lDefaultQ;
            choice->lKey = choice->lpEntries[i].lDefaultKey;
            return TRUE;
        }
    return FALSE;
}

// Two sizes pass: that of the structure as compiled here and that of the fixed record. Other
// values of cbSize are refused before any other field is looked at.
bool ValidVars(const COMPVARS* vars)
{
    return vars && (vars->cbSize == LONG(sizeof(COMPVARS)) || vars->cbSize == COMPVARS_RECORD_SIZE);
}

// Takes the pointer by reference so that it ends up null, which makes a second call harmless.
// Memory that GlobalHandle does not recognise is not freed, but the pointer is still cleared.
void FreeGlobal(LPVOID& pointer)
{
    if (pointer)
    {
        HGLOBAL block = GlobalHandle(pointer);
        if (block)
            GlobalFree(block);
        pointer = nullptr;
    }
}

} // namespace
} // namespace mrv::avi

using namespace mrv::avi;

// Accepts function drivers alone, with the DRIVERPROC passed in lParam. Nothing is sent to the
// procedure yet; loading waits for the first ICOpen. Duplicates are allowed, and the newest hides
// the older ones.
BOOL ICInstall(DWORD fccType, DWORD fccHandler, LPARAM lParam, LPSTR description, UINT flags)
{
    if (!(flags & ICINSTALL_FUNCTION) || !lParam)
        return FALSE;
    std::lock_guard<std::mutex> guard(Lock());
    Installed().push_back({fccType, fccHandler, reinterpret_cast<DRIVERPROC>(lParam),
                           description ? description : "", false});
    return TRUE;
}

// Takes out the newest matching install, which brings back whatever it was hiding, be it an older
// install or a built-in. Built-ins themselves cannot be removed. Type 0 is no wildcard here,
// unlike in AllDrivers.
BOOL ICRemove(DWORD fccType, DWORD fccHandler, UINT)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto& installed = Installed();
    for (auto it = installed.rbegin(); it != installed.rend(); ++it)
        if (it->type == fccType && UpperFourcc(it->handler) == UpperFourcc(fccHandler))
        {
            // Undoes the load of ICOpen in reverse order. The lock is held during both calls, so
            // the procedure must not call back into functions that take it.
            if (it->loaded)
            {
                it->proc(0, nullptr, DRV_DISABLE, 0, 0);
                it->proc(0, nullptr, DRV_FREE, 0, 0);
            }
            // A reverse iterator's base() points one element past the one it refers to, hence the
            // step first. With [A, B] and it at B, next(it).base() is the forward iterator to B.
            installed.erase(std::next(it).base());
            return TRUE;
        }
    return FALSE;
}

// The index counts through the list AllDrivers builds for this type, so numbers can shift when
// compressors are installed or removed. Callers enumerate from 0 until FALSE. The driver is not
// opened, so szName and the capability flags stay zero; ICGetInfo asks for those.
BOOL ICInfo(DWORD fccType, DWORD index, ICINFO* info)
{
    if (!info)
        return FALSE;
    std::lock_guard<std::mutex> guard(Lock());
    auto all = AllDrivers(fccType);
    if (index >= all.size())
        return FALSE;
    const Driver& d = *all[index];
    std::memset(info, 0, sizeof *info);
    info->dwSize = sizeof *info;
    info->fccType = d.type;
    info->fccHandler = d.handler;
    std::strncpy(info->szDescription, d.description.c_str(), sizeof info->szDescription - 1);
    return TRUE;
}

HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode)
{
    Driver driver{};
    {
        // Search and first load share one lock, so two threads opening the same compressor cannot
        // both send DRV_LOAD. The entry is copied out before the lock ends, as found may dangle
        // after that.
        std::lock_guard<std::mutex> guard(Lock());
        Driver* found = nullptr;
        for (Driver* d : AllDrivers(fccType))
            if (UpperFourcc(d->handler) == UpperFourcc(fccHandler))
            {
                found = d;
                break;
            }
        if (!found)
            return nullptr;
        if (!found->loaded)
        {
            found->proc(0, nullptr, DRV_LOAD, 0, 0);
            found->proc(0, nullptr, DRV_ENABLE, 0, 0);
            found->loaded = true;
        }
        driver = *found;
    }
    // DRV_OPEN is sent without the lock, so the procedure may call other IC functions. The
    // instance is not registered until the driver returns a nonzero id, so its handle is still
    // refused if used during DRV_OPEN.
    auto* instance = new Instance{driver, 0};
    ICOPEN open{};
    open.dwSize = sizeof open;
    open.fccType = driver.type;
    open.fccHandler = driver.handler;
    open.dwFlags = mode;
    LRESULT id = driver.proc(0, reinterpret_cast<HDRVR>(instance), DRV_OPEN, 0,
                             reinterpret_cast<LPARAM>(&open));
    if (id == 0)
    {
        delete instance;
        return nullptr;
    }
    instance->id = DWORD_PTR(id);
    std::lock_guard<std::mutex> guard(Lock());
    Instances().insert(instance);
    return reinterpret_cast<HIC>(instance);
}

LRESULT ICClose(HIC hic)
{
    Instance* instance = Get(hic);
    if (!instance)
        return ICERR_BADHANDLE;
    {
        // Unregistering comes first, so a message sent to this handle from within DRV_CLOSE gets
        // ICERR_BADHANDLE.
        std::lock_guard<std::mutex> guard(Lock());
        Instances().erase(instance);
    }
    instance->driver.proc(instance->id, reinterpret_cast<HDRVR>(instance), DRV_CLOSE, 0, 0);
    delete instance;
    return ICERR_OK;
}

// The common path for all messages to an open compressor. Get has released the lock by the time
// the procedure runs, so drivers can work in parallel and may call back.
LRESULT ICSendMessage(HIC hic, UINT message, DWORD_PTR lParam1, DWORD_PTR lParam2)
{
    Instance* instance = Get(hic);
    if (!instance)
        return ICERR_BADHANDLE;
    return instance->driver.proc(instance->id, reinterpret_cast<HDRVR>(instance), message,
                                 LPARAM(lParam1), LPARAM(lParam2));
}

LRESULT ICGetInfo(HIC hic, ICINFO* info, DWORD size)
{
    Instance* instance = Get(hic);
    if (!instance || !info)
        return 0;
    // Fields are filled from the registration first, so a driver that leaves them alone still
    // yields type, handler and description. The result is then cut to the caller's size; the
    // return value is the number of bytes copied, 0 for a bad handle or null info.
    ICINFO all{};
    all.dwSize = sizeof all;
    all.fccType = instance->driver.type;
    all.fccHandler = instance->driver.handler;
    std::strncpy(all.szDescription, instance->driver.description.c_str(),
                 sizeof all.szDescription - 1);
    ICSendMessage(hic, ICM_GETINFO, DWORD_PTR(&all), sizeof all);
    size = std::min<DWORD>(size, sizeof all);
    std::memcpy(info, &all, size);
    return LRESULT(size);
}

// Finds a compressor whose query accepts both formats and returns it open; the caller must close
// it. The requested handler is tried first, then the others in AllDrivers order. A handler of 0
// means no preference.
HIC ICLocate(DWORD fccType, DWORD fccHandler, LPBITMAPINFOHEADER in, LPBITMAPINFOHEADER out,
             WORD mode)
{
    UINT query;
    switch (mode)
    {
    case ICMODE_COMPRESS:
    case ICMODE_FASTCOMPRESS:
        query = ICM_COMPRESS_QUERY;
        break;
    case ICMODE_DECOMPRESS:
    case ICMODE_FASTDECOMPRESS:
        query = ICM_DECOMPRESS_QUERY;
        break;
    default:
        return nullptr;
    }
    auto tryOne = [&](DWORD handler) -> HIC
    {
        HIC hic = ICOpen(fccType, handler, mode);
        if (!hic)
            return nullptr;
        if (ICSendMessage(hic, query, DWORD_PTR(in), DWORD_PTR(out)) == ICERR_OK)
            return hic;
        ICClose(hic);
        return nullptr;
    };
    if (fccHandler)
        if (HIC hic = tryOne(fccHandler))
            return hic;
    // Codes are copied rather than Driver pointers, because tryOne calls ICOpen, which takes the
    // same lock and may run after the list has changed.
    std::vector<DWORD> handlers;
    {
        std::lock_guard<std::mutex> guard(Lock());
        for (Driver* d : AllDrivers(fccType))
            handlers.push_back(d->handler);
    }
    for (DWORD handler : handlers)
        if (UpperFourcc(handler) != UpperFourcc(fccHandler))
            if (HIC hic = tryOne(handler))
                return hic;
    return nullptr;
}

DWORD ICCompress(HIC hic, DWORD flags, LPBITMAPINFOHEADER outFormat, LPVOID outData,
                 LPBITMAPINFOHEADER inFormat, LPVOID inData, LPDWORD ckid, LPDWORD sampleFlags,
                 LONG frame, DWORD frameSize, DWORD quality, LPBITMAPINFOHEADER prevFormat,
                 LPVOID prevData)
{
    // The initialisers follow the field order of ICCOMPRESS. The structure lives on this stack
    // frame, so the driver must not keep its address after the message returns.
    ICCOMPRESS c{flags,       outFormat, outData,   inFormat, inData,     ckid,
                 sampleFlags, frame,     frameSize, quality,  prevFormat, prevData};
    return DWORD(ICSendMessage(hic, ICM_COMPRESS, DWORD_PTR(&c), sizeof c));
}

DWORD ICDecompress(HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData,
                   LPBITMAPINFOHEADER outFormat, LPVOID outData)
{
    ICDECOMPRESS d{flags, inFormat, inData, outFormat, outData, 0};
    return DWORD(ICSendMessage(hic, ICM_DECOMPRESS, DWORD_PTR(&d), sizeof d));
}

namespace
{
// Shared by the three extended decompress calls, which differ in the message alone. Arguments come
// source rectangle first, while the structure has the destination first. All eight are ints, so a
// mix-up would compile and swap the rectangles.
LRESULT SendEx(UINT message, HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData,
               int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER outFormat,
               LPVOID outData, int xDst, int yDst, int dxDst, int dyDst)
{
    ICDECOMPRESSEX d{flags, inFormat, inData, outFormat, outData, xDst, yDst,
                     dxDst, dyDst,    xSrc,   ySrc,      dxSrc,   dySrc};
    return ICSendMessage(hic, message, DWORD_PTR(&d), sizeof d);
}
} // namespace

LRESULT ICDecompressExQuery(HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData,
                            int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER outFormat,
                            LPVOID outData, int xDst, int yDst, int dxDst, int dyDst)
{
    return SendEx(ICM_DECOMPRESSEX_QUERY, hic, flags, inFormat, inData, xSrc, ySrc, dxSrc, dySrc,
                  outFormat, outData, xDst, yDst, dxDst, dyDst);
}

LRESULT ICDecompressExBegin(HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData,
                            int xSrc, int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER outFormat,
                            LPVOID outData, int xDst, int yDst, int dxDst, int dyDst)
{
    return SendEx(ICM_DECOMPRESSEX_BEGIN, hic, flags, inFormat, inData, xSrc, ySrc, dxSrc, dySrc,
                  outFormat, outData, xDst, yDst, dxDst, dyDst);
}

LRESULT ICDecompressEx(HIC hic, DWORD flags, LPBITMAPINFOHEADER inFormat, LPVOID inData, int xSrc,
                       int ySrc, int dxSrc, int dySrc, LPBITMAPINFOHEADER outFormat, LPVOID outData,
                       int xDst, int yDst, int dxDst, int dyDst)
{
    return SendEx(ICM_DECOMPRESSEX, hic, flags, inFormat, inData, xSrc, ySrc, dxSrc, dySrc,
                  outFormat, outData, xDst, yDst, dxDst, dyDst);
}

// ---- compressor variables ----------------------------------------------------------------

void ICCompressorFree(PCOMPVARS vars)
{
    if (!ValidVars(vars))
        return;
    // Closes the compressor, then frees the five blocks and clears their pointers, so calling this
    // again does nothing more. The structure itself belongs to the caller.
    if (vars->hic)
    {
        ICClose(vars->hic);
        vars->hic = nullptr;
    }
    LPVOID* blocks[] = {reinterpret_cast<LPVOID*>(&vars->lpbiIn),
                        reinterpret_cast<LPVOID*>(&vars->lpbiOut), &vars->lpBitsOut,
                        &vars->lpBitsPrev, &vars->lpState};
    for (LPVOID* p : blocks)
        FreeGlobal(*p);
    vars->cbState = 0;
    vars->dwFlags &= ~DWORD(ICMF_COMPVARS_VALID);
}

MrvCompressorChooser MrvSetCompressorChooser(MrvCompressorChooser chooser)
{
    return gChooser.exchange(chooser);
}

BOOL ICCompressorChoose(HWND parent, UINT flags, LPVOID input, LPVOID data, PCOMPVARS vars,
                        LPSTR title)
{
    if (!ValidVars(vars))
        return FALSE;
    auto* in = static_cast<LPBITMAPINFOHEADER>(input);
    std::vector<MrvCompressorEntry> entries;
    ICINFO info;
    // Each compressor is opened briefly to ask its name, flags and defaults; one that will not
    // open is left out. With no input format, all count as taking it. Those that refuse the input
    // are listed when ICMF_CHOOSE_ALLCOMPRESSORS is set.
    for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i)
    {
        HIC hic = ICOpen(ICTYPE_VIDEO, info.fccHandler, ICMODE_COMPRESS);
        if (!hic)
            continue;
        MrvCompressorEntry e{};
        e.fccHandler = info.fccHandler;
        ICINFO full{};
        ICGetInfo(hic, &full, sizeof full);
        std::memcpy(e.szName, full.szName, sizeof e.szName);
        std::memcpy(e.szDescription, full.szDescription, sizeof e.szDescription);
        e.dwFlags = full.dwFlags;
        e.fTakesInput = !in || ICCompressQuery(hic, in, nullptr) == ICERR_OK;
        e.lDefaultQ =
            (e.dwFlags & VIDCF_QUALITY) ? LONG(ICGetDefaultQuality(hic)) : ICQUALITY_DEFAULT;
        e.lDefaultKey = LONG(ICGetDefaultKeyFrameRate(hic));
        ICClose(hic);
        if (e.fTakesInput || (flags & ICMF_CHOOSE_ALLCOMPRESSORS))
            entries.push_back(e);
    }
    // Earlier settings are offered again when the flag says they are valid. If that compressor is
    // no longer listed, iSelected stays -1.
    bool valid = vars->dwFlags & ICMF_COMPVARS_VALID;
    MrvCompressorChoice choice{};
    choice.hwndParent = parent;
    choice.uiFlags = flags;
    choice.lpbiIn = static_cast<const BITMAPINFO*>(input);
    choice.lpData = data;
    choice.lpszTitle = title;
    choice.cEntries = UINT(entries.size());
    choice.lpEntries = entries.data();
    choice.iSelected = -1;
    for (size_t i = 0; valid && i < entries.size(); ++i)
        if (UpperFourcc(entries[i].fccHandler) == UpperFourcc(vars->fccHandler))
            choice.iSelected = int(i);
    choice.lQ = valid ? vars->lQ : ICQUALITY_DEFAULT;
    choice.lKey = valid ? vars->lKey : 0;
    choice.lDataRate = valid ? vars->lDataRate : 0;
    MrvCompressorChooser chooser = gChooser.load();
    if (!(chooser ? chooser : DefaultChooser)(&choice))
        return FALSE;
    // An installed chooser can return any index, and the list may hold entries that refuse the
    // input, so the answer is checked again.
    if (choice.iSelected < 0 || size_t(choice.iSelected) >= entries.size() ||
        !entries[size_t(choice.iSelected)].fTakesInput)
        return FALSE;
    const MrvCompressorEntry& chosen = entries[size_t(choice.iSelected)];
    // The new compressor is opened before the old one is closed, so up to here a failure or a
    // cancel leaves vars as it was. vars->hic is read whatever the valid flag says, so the caller
    // must zero a new structure.
    HIC hic = ICOpen(ICTYPE_VIDEO, chosen.fccHandler, ICMODE_COMPRESS);
    if (!hic)
        return FALSE;
    if (vars->hic)
        ICClose(vars->hic);
    if (UpperFourcc(chosen.fccHandler) != UpperFourcc(vars->fccHandler))
    {
        // Another compressor's output format and state do not apply.
        FreeGlobal(reinterpret_cast<LPVOID&>(vars->lpbiOut));
        FreeGlobal(vars->lpState);
        vars->cbState = 0;
    }
    vars->hic = hic;
    vars->fccType = ICTYPE_VIDEO;
    vars->fccHandler = chosen.fccHandler;
    vars->lQ = choice.lQ;
    vars->lKey = choice.lKey;
    vars->lDataRate = choice.lDataRate;
    vars->dwFlags |= ICMF_COMPVARS_VALID;
    return TRUE;
}

// Writes sixteen 32-bit little-endian fields, 64 bytes. Handles and pointers have no meaning
// outside the process, so their places hold 0. MrvCompVarsFromRecord reads by fixed offset, so
// both must change together: lFrame is the tenth field, at 9 * 4 = 36.
void MrvCompVarsToRecord(const COMPVARS* vars, BYTE record[COMPVARS_RECORD_SIZE])
{
    std::string r;
    Put32(r, COMPVARS_RECORD_SIZE);
    Put32(r, vars->dwFlags);
    Put32(r, 0);
    Put32(r, vars->fccType);
    Put32(r, vars->fccHandler);
    for (int i = 0; i < 4; ++i)
        Put32(r, 0);
    Put32(r, uint32_t(vars->lFrame));
    Put32(r, uint32_t(vars->lKey));
    Put32(r, uint32_t(vars->lDataRate));
    Put32(r, uint32_t(vars->lQ));
    Put32(r, uint32_t(vars->lKeyCount));
    Put32(r, 0);
    Put32(r, uint32_t(vars->cbState));
    std::memcpy(record, r.data(), COMPVARS_RECORD_SIZE);
}

void MrvCompVarsFromRecord(const BYTE record[COMPVARS_RECORD_SIZE], COMPVARS* vars)
{
    // All handles and pointers start null. The state size at offset 60 is not taken over, since
    // the record carries no state block and lpState is null.
    std::memset(vars, 0, sizeof *vars);
    vars->cbSize = sizeof(COMPVARS);
    vars->dwFlags = Get32(record + 4);
    vars->fccType = Get32(record + 12);
    vars->fccHandler = Get32(record + 16);
    vars->lFrame = LONG(Get32(record + 36));
    vars->lKey = LONG(Get32(record + 40));
    vars->lDataRate = LONG(Get32(record + 44));
    vars->lQ = LONG(Get32(record + 48));
    vars->lKeyCount = LONG(Get32(record + 52));
}

// A bad handle and a driver that does not answer ICERR_OK both give 0, so 0 cannot be told from a
// real default of 0.
DWORD ICGetDefaultQuality(HIC hic)
{
    DWORD value = 0;
    if (ICSendMessage(hic, ICM_GETDEFAULTQUALITY, DWORD_PTR(&value), sizeof value) != ICERR_OK)
        return 0;
    return value;
}

DWORD ICGetDefaultKeyFrameRate(HIC hic)
{
    DWORD value = 0;
    if (ICSendMessage(hic, ICM_GETDEFAULTKEYFRAMERATE, DWORD_PTR(&value), sizeof value) != ICERR_OK)
        return 0;
    return value;
}
