/*
 * Builds icon handles from resources, files and bitmaps and keeps them for their owners. Both
 * LoadIcon overloads settle the picture type and mask colour first, then load a real icon or load
 * a bitmap and pass it to CreateIcon, which works on a 24-bit copy of the pixels. GTriImageHolder
 * loads its three pictures on first request and caches the handles, while GTriIconHolder supplies
 * the loading, copying and freeing. The colour tables are shared by the whole process, so a change
 * affects icons built later, not ones already cached.
 */
#include "gui/toolbars/GIconHolder.h"

#include "platform/fileapi.h"
#include "platform/resources.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace
{
unsigned long g_maskColors[2] = {0xC0C0C0, 0xC0C0C0};
// The slots mix colours and plain numbers: CreateIcon reads slot 0 as a colour, but slot 14 as the
// largest difference allowed per colour channel.
unsigned long g_iconColors[16] = {0xC0C0C0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};

// Pixels as blue, green, red bytes, whatever format the bitmap itself has. Rows run bottom-up, so
// y = 0 is the lowest row. Callers of pixel() must stay below width and height.
struct Dib24
{
    int width = 0, height = 0, stride = 0;
    std::vector<BYTE> bits;
    BYTE* pixel(int x, int y) { return &bits[size_t(y) * size_t(stride) + size_t(x) * 3]; }
};

BITMAPINFO Info24(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Fails for a null handle or an empty size, so after true the buffer holds at least one pixel and
// pixel(0, 0) is valid.
bool ReadDib24(HBITMAP bitmap, Dib24& dib)
{
    BITMAP bm{};
    if (!bitmap || !::GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    dib.width = bm.bmWidth;
    dib.height = bm.bmHeight;
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets (15 +
    // 3) & ~3 = 16.
    dib.stride = (dib.width * 3 + 3) & ~3;
    dib.bits.assign(size_t(dib.stride) * size_t(dib.height), 0);
    BITMAPINFO info = Info24(dib.width, dib.height);
    HDC dc = ::CreateCompatibleDC(nullptr);
    int lines =
        ::GetDIBits(dc, bitmap, 0, UINT(dib.height), dib.bits.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    // GetDIBits returns the number of rows copied, so a partial read fails too.
    return lines == dib.height;
}

// The bitmap must have the size of the buffer. The platform converts the pixels to the bitmap's
// own format, which turns them black and white for a one-bit mask.
bool WriteDib24(HBITMAP bitmap, const Dib24& dib)
{
    BITMAPINFO info = Info24(dib.width, dib.height);
    HDC dc = ::CreateCompatibleDC(nullptr);
    int lines =
        ::SetDIBits(dc, bitmap, 0, UINT(dib.height), dib.bits.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    return lines == dib.height;
}

// The new bitmap has undefined pixels, so the caller must write all of it before use, and must
// delete it.
HBITMAP SameFormat(HBITMAP bitmap)
{
    BITMAP bm{};
    ::GetObjectA(bitmap, sizeof bm, &bm);
    return ::CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes ? bm.bmPlanes : 1,
                          bm.bmBitsPixel ? bm.bmBitsPixel : 24, nullptr);
}

bool FileExists(const GString& path)
{
    if (path.isEmpty())
        return false;
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Adds a slash only where the folder lacks a trailing separator: "icons" and "a.ico" give
// icons/a.ico, while an empty folder leaves the name alone.
GString JoinPath(const char* folder, const char* name)
{
    GString path(folder);
    if (!path.isEmpty() && path[path.length() - 1] != '/' && path[path.length() - 1] != '\\')
        path += '/';
    return path + name;
}

bool HasResource(HINSTANCE module, unsigned id, bool bitmapsToo)
{
    if (!id)
        return false;
    LPCSTR name = MAKEINTRESOURCE(id);
    return ::FindResourceA(module, name, RT_ICON) || ::FindResourceA(module, name, RT_GROUP_ICON) ||
           (bitmapsToo && ::FindResourceA(module, name, RT_BITMAP));
}
} // namespace

// ---- GIconHolder
// ---------------------------------------------------------------------------------

GIconHolder::~GIconHolder()
{
    Free();
}

GIconHolder& GIconHolder::operator=(HICON icon)
{
    Free();
    // The caller keeps its own handle and the holder destroys the copy; null leaves the holder
    // empty.
    m_hIcon = icon ? ::CopyIcon(icon) : nullptr;
    return *this;
}

void GIconHolder::Free()
{
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
}

void GIconHolder::setMaskColor(unsigned long color, bool forFiles)
{
    g_maskColors[forFiles ? 1 : 0] = color;
}

unsigned long GIconHolder::getMaskColor(bool forFiles)
{
    return g_maskColors[forFiles ? 1 : 0];
}

void GIconHolder::setIconColor(int index, unsigned long color)
{
    if (index >= 0 && index < 16)
        g_iconColors[index] = color;
}

unsigned long GIconHolder::getIconColor(int index)
{
    return index >= 0 && index < 16 ? g_iconColors[index] : 0;
}

unsigned GIconHolder::getIconType(HINSTANCE module, unsigned id)
{
    // 0 means only that no icon was found: LoadIcon then tries a bitmap, and a missing id fails
    // there.
    return HasResource(module, id, false) ? 1 : 0;
}

unsigned GIconHolder::getIconType(const char* file)
{
    size_t n = file ? std::strlen(file) : 0;
    return n >= 5 && strcasecmp(file + n - 3, "ico") == 0 ? 1 : 0;
}

HICON GIconHolder::LoadIcon(HINSTANCE module, unsigned id, unsigned long mask, unsigned type)
{
    if (!id)
        return nullptr;
    if (type == kIconAnyType)
        type = getIconType(module, id);
    // Resolved here because CreateIcon takes its mask value literally, apart from kIconNoColor and
    // kIconFirstPixel.
    if (mask == kIconDefaultColor)
        mask = getMaskColor(false);
    if (type == 1)
        return static_cast<HICON>(
            ::LoadImageA(module, MAKEINTRESOURCE(id), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    if (type != 0)
        return nullptr;
    auto bitmap = static_cast<HBITMAP>(
        ::LoadImageA(module, MAKEINTRESOURCE(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!bitmap)
        return nullptr;
    // The bitmap is private to this call and deleted next, so CreateIcon may overwrite its pixels.
    HICON icon = CreateIcon(bitmap, mask, true);
    ::DeleteObject(bitmap);
    return icon;
}

HICON GIconHolder::LoadIcon(const char* file, unsigned long mask, unsigned type)
{
    if (!file || !*file)
        return nullptr;
    if (type == kIconAnyType)
        type = getIconType(file);
    if (mask == kIconDefaultColor)
        mask = getMaskColor(true);
    if (type == 1)
        return static_cast<HICON>(
            ::LoadImageA(nullptr, file, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTCOLOR));
    if (type != 0)
        return nullptr;
    auto bitmap = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTCOLOR));
    if (!bitmap)
        return nullptr;
    HICON icon = CreateIcon(bitmap, mask, true);
    ::DeleteObject(bitmap);
    return icon;
}

// Splits the bitmap into the two planes of an icon: colours that are black where transparent, and
// a one-bit mask that is white there and black elsewhere. Returns null if a step fails; otherwise
// the caller owns the icon.
HICON GIconHolder::CreateIcon(HBITMAP bitmap, unsigned long mask, bool mayChangeBitmap)
{
    Dib24 color;
    if (!bitmap || !ReadDib24(bitmap, color))
        return nullptr;
    Dib24 maskBits = color;
    BYTE reference[3]; // blue, green, red
    // Rows are bottom-up, so the first pixel is the bottom-left corner.
    if (mask == kIconFirstPixel)
        std::memcpy(reference, color.pixel(0, 0), 3);
    else
    {
        // A colour value is 0x00BBGGRR while the buffer holds blue first: 0x102030 gives blue
        // 0x10, green 0x20, red 0x30.
        reference[0] = BYTE(mask >> 16);
        reference[1] = BYTE(mask >> 8);
        reference[2] = BYTE(mask);
    }
    const long tolerance = long(getIconColor(14));
    for (int y = 0; y < color.height; ++y)
        for (int x = 0; x < color.width; ++x)
        {
            BYTE* c = color.pixel(x, y);
            bool opaque = mask == kIconNoColor;
            // One channel beyond the tolerance makes the pixel opaque. With reference 0xC0 and
            // tolerance 1, a channel of 0xC1 still matches and 0xC2 does not.
            for (int k = 0; k < 3 && !opaque; ++k)
                opaque = std::labs(long(c[k]) - long(reference[k])) > tolerance;
            BYTE* m = maskBits.pixel(x, y);
            if (opaque)
                std::memset(m, 0, 3);
            else
            {
                // Drawing combines the colour plane with the masked screen, so transparent pixels
                // must be black to leave the screen unchanged.
                std::memset(c, 0, 3);
                std::memset(m, 255, 3);
            }
        }
    HBITMAP target = mayChangeBitmap ? bitmap : SameFormat(bitmap);
    HBITMAP monochrome = ::CreateBitmap(color.width, color.height, 1, 1, nullptr);
    HICON icon = nullptr;
    if (target && monochrome && WriteDib24(target, color) && WriteDib24(monochrome, maskBits))
    {
        ICONINFO info{TRUE, 0, 0, monochrome, target};
        icon = ::CreateIconIndirect(&info);
    }
    // CreateIconIndirect copies both bitmaps, so they are released here; a target that is the
    // caller's own bitmap stays.
    if (target && target != bitmap)
        ::DeleteObject(target);
    if (monochrome)
        ::DeleteObject(monochrome);
    return icon;
}

HICON GIconHolder::CreateIcon(int kind, HICON icon, unsigned long tint, unsigned long,
                              unsigned long)
{
    if (kind != 2 || !icon)
        return nullptr;
    if (tint == kIconDefaultColor)
        tint = getIconColor(0);
    if (tint == kIconNoColor)
        return nullptr;
    ICONINFO info{};
    // GetIconInfo hands out bitmaps that the caller must delete, which is why later failures fall
    // through to the end instead of returning.
    if (!::GetIconInfo(icon, &info))
        return nullptr;
    HICON result = nullptr;
    Dib24 color, mask;
    // A black-and-white icon has no colour bitmap and so gives null.
    if (info.hbmColor && ReadDib24(info.hbmColor, color) && ReadDib24(info.hbmMask, mask) &&
        color.width == mask.width && color.height == mask.height)
    {
        const int tintBgr[3] = {int((tint >> 16) & 0xFF), int((tint >> 8) & 0xFF),
                                int(tint & 0xFF)};
        for (int y = 0; y < color.height; ++y)
            for (int x = 0; x < color.width; ++x)
            {
                BYTE* c = color.pixel(x, y);
                const BYTE* m = mask.pixel(x, y);
                if (m[0] == 255 && m[1] == 255 && m[2] == 255)
                {
                    std::memset(c, 0, 3);
                    continue;
                }
                // Grey is the channel average, and each channel then moves halfway to the tint.
                // Blue 30, green 60, red 90 give grey 60, and with a tint channel of 192 the
                // result is (192 + 60) / 2 = 126.
                int grey = (int(c[0]) + int(c[1]) + int(c[2])) / 3;
                for (int k = 0; k < 3; ++k)
                    c[k] = BYTE((tintBgr[k] + grey) / 2);
            }
        HBITMAP bitmap = SameFormat(info.hbmColor);
        if (bitmap && WriteDib24(bitmap, color))
        {
            // The source icon's mask is reused, so the transparent area stays the same.
            ICONINFO made{TRUE, 0, 0, info.hbmMask, bitmap};
            result = ::CreateIconIndirect(&made);
        }
        if (bitmap)
            ::DeleteObject(bitmap);
    }
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return result;
}

// ---- GTriImageHolder
// --------------------------------------------------------------------------------

GTriImageHolder::GTriImageHolder(int width) : m_nWidth(width) {}

GTriImageHolder::GTriImageHolder(int width, int height, unsigned id0, unsigned id1, unsigned id2)
    : m_nWidth(width), m_nHeight(height), m_aIds{id0, id1, id2}
{
}

GTriImageHolder::GTriImageHolder(int width, int height, HINSTANCE module, unsigned id0,
                                 unsigned id1, unsigned id2)
    : m_nWidth(width), m_nHeight(height), m_hModule(module), m_aIds{id0, id1, id2}
{
}

GTriImageHolder::GTriImageHolder(int width, int height, const char* file0, const char* file1,
                                 const char* file2)
    : m_nWidth(width), m_nHeight(height), m_nSource(1), m_aFiles{file0, file1, file2}
{
}

GTriImageHolder::GTriImageHolder(int width, int height, const char* folder, const char* file0,
                                 const char* file1, const char* file2)
    : m_nWidth(width), m_nHeight(height), m_nSource(1),
      m_sFolder(folder), m_aFiles{file0, file1, file2}
{
}

// Derived classes free their handles in their own destructors: the freeing
// is theirs and is gone by the time this one runs.
GTriImageHolder::~GTriImageHolder() = default;

GTriImageHolder& GTriImageHolder::operator=(const GTriImageHolder& other)
{
    // On self-assignment, Free below would destroy the very handles that are to be copied.
    if (this == &other)
        return *this;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nSource = other.m_nSource;
    m_hModule = other.m_hModule;
    for (int i = 0; i < 3; ++i)
    {
        m_aIds[i] = other.m_aIds[i];
        m_aFiles[i] = other.m_aFiles[i];
    }
    m_sFolder = other.m_sFolder;
    // Empties the slots, so pictures the other holder has not loaded yet stay null here and load
    // on first request.
    Free();
    for (int i = 0; i < 3; ++i)
        if (other.m_aHandles[i])
            m_aHandles[i] = CopyHandle(other.m_aHandles[i]);
    return *this;
}

bool GTriImageHolder::isEmpty() const
{
    // A width of 0 marks an empty holder whatever ids or names it has.
    if (m_nWidth == 0)
        return true;
    for (int i = 0; i < 3; ++i)
        if (m_aIds[i] || !m_aFiles[i].isEmpty() || m_aHandles[i])
            return false;
    return true;
}

GString GTriImageHolder::FindFile(int index, const char* folder) const
{
    if (!ValidIndex(index) || m_aFiles[index].isEmpty())
        return GString();
    // The holder's own folder wins; the one passed in serves only when there is none.
    const char* base = m_sFolder.isEmpty() ? folder : m_sFolder.c_str();
    if (base && *base)
    {
        GString path = JoinPath(base, m_aFiles[index]);
        if (FileExists(path))
            return path;
    }
    return FileExists(m_aFiles[index]) ? m_aFiles[index] : GString();
}

// Looks for the picture without loading it, so true does not promise that a load will succeed.
bool GTriImageHolder::isImage(int index, HINSTANCE module, const char* folder)
{
    if (!ValidIndex(index))
        return false;
    if (m_aHandles[index])
        return true;
    if (m_nSource == 1)
        return !FindFile(index, folder).isEmpty();
    return HasResource(m_hModule ? m_hModule : module, m_aIds[index], true);
}

// The holder keeps ownership of the returned handle. The mask counts only at the first load; later
// calls get the cached handle whatever mask they pass. A failed load leaves the slot null, so the
// next request tries again.
void* GTriImageHolder::getImageV(int index, HINSTANCE module, const char* folder,
                                 unsigned long mask)
{
    if (!ValidIndex(index))
        return nullptr;
    if (m_aHandles[index])
        return m_aHandles[index];
    void* handle = nullptr;
    if (m_nSource == 1)
    {
        GString path = FindFile(index, folder);
        if (path.isEmpty())
            return nullptr;
        handle = LoadFromFile(path, mask, kIconAnyType);
    }
    else
    {
        if (!m_aIds[index])
            return nullptr;
        handle =
            LoadFromResource(m_hModule ? m_hModule : module, m_aIds[index], mask, kIconAnyType);
    }
    m_aHandles[index] = handle;
    return handle;
}

// Without copy the holder takes over the handle and frees it later.
void* GTriImageHolder::setHandleV(int index, void* handle, bool copy)
{
    if (!ValidIndex(index))
        return nullptr;
    // Copied before the old handle is freed, so the slot's own handle may be passed in. A failed
    // copy leaves the slot empty.
    if (copy && handle)
        handle = CopyHandle(handle);
    if (m_aHandles[index] && m_aHandles[index] != handle)
        FreeHandle(m_aHandles[index]);
    m_aHandles[index] = handle;
    return handle;
}

// Ids, names and folder stay, so the pictures can load again on the next request.
void GTriImageHolder::Free()
{
    for (void*& handle : m_aHandles)
    {
        if (handle)
            FreeHandle(handle);
        handle = nullptr;
    }
}

// ---- GTriIconHolder
// ------------------------------------------------------------------------------------

void* GTriIconHolder::LoadFromResource(HINSTANCE module, unsigned id, unsigned long mask,
                                       unsigned type)
{
    return GIconHolder::LoadIcon(module, id, mask, type);
}

void* GTriIconHolder::LoadFromFile(const char* path, unsigned long mask, unsigned type)
{
    return GIconHolder::LoadIcon(path, mask, type);
}

void GTriIconHolder::FreeHandle(void* handle)
{
    ::DestroyIcon(static_cast<HICON>(handle));
}

void* GTriIconHolder::CopyHandle(void* handle)
{
    return ::CopyIcon(static_cast<HICON>(handle));
}
