// Icons of buttons and browser entries: loaded from resources or files,
// made transparent from a background colour, tinted grey when disabled; and
// the three pictures (normal, hot, disabled) of one button.
#pragma once

#include "base/GString.h"
#include "platform/gdi.h"

/// Colour arguments meaning the process-wide default, no transparency (for
/// masks) or no image (for tints), and the bitmap's first pixel (masks).
constexpr unsigned long kIconDefaultColor = 0x11111111ul;
constexpr unsigned long kIconNoColor = 0xFFFFFFFFul;
constexpr unsigned long kIconFirstPixel = 0xFF000000ul;
/// Image types of the loaders: 1 icon, 0 bitmap, this one lets the loader decide.
constexpr unsigned kIconAnyType = 0xFFFFFFFFu;

class GIconHolder
{
public:
    GIconHolder() = default;
    GIconHolder(const GIconHolder&) = delete;
    GIconHolder& operator=(const GIconHolder&) = delete;
    virtual ~GIconHolder();

    /// Frees the held icon and holds a copy of `icon`.
    GIconHolder& operator=(HICON icon);
    operator HICON() const { return m_hIcon; }
    void Free();

    static void setMaskColor(unsigned long color, bool forFiles);
    static unsigned long getMaskColor(bool forFiles);
    /// Index 0 is the default tint of disabled icons, 14 the tolerance of
    /// the transparency test.
    static void setIconColor(int index, unsigned long color);
    static unsigned long getIconColor(int index);

    /// 1 when the module has an icon resource of that id, else 0.
    static unsigned getIconType(HINSTANCE module, unsigned id);
    /// 1 for a name of at least 5 characters ending in "ico" (any case).
    static unsigned getIconType(const char* file);

    static HICON LoadIcon(HINSTANCE module, unsigned id, unsigned long mask = kIconDefaultColor,
                          unsigned type = kIconAnyType);
    static HICON LoadIcon(const char* file, unsigned long mask = kIconDefaultColor,
                          unsigned type = kIconAnyType);

    /// An icon whose pixels of the mask colour (within the tolerance) are
    /// transparent; the bitmap's pixels change too when allowed.
    static HICON CreateIcon(HBITMAP bitmap, unsigned long mask, bool mayChangeBitmap);
    /// Kind 2: a grey copy of `icon` tinted halfway to `tint`; other kinds null.
    static HICON CreateIcon(int kind, HICON icon, unsigned long tint = kIconDefaultColor,
                            unsigned long c2 = 0, unsigned long c3 = 0);

protected:
    HICON m_hIcon = nullptr;
};

/// The three pictures of one button (0 normal, 1 hot, 2 disabled), named by
/// resource ids or file names and loaded on first request. Derived classes
/// say how a picture is loaded, freed and copied.
class GTriImageHolder
{
public:
    virtual ~GTriImageHolder();

    virtual bool isEmpty() const;
    virtual bool isImage(int index, HINSTANCE module, const char* folder);
    virtual void* getImageV(int index, HINSTANCE module, const char* folder,
                            unsigned long mask = kIconDefaultColor);
    virtual void Free();

    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }
    bool isFileBased() const { return m_nSource == 1; }
    HINSTANCE getModule() const { return m_hModule; }
    void setModule(HINSTANCE module) { m_hModule = module; }
    unsigned getId(int index) const { return ValidIndex(index) ? m_aIds[index] : 0; }
    const GString& getFolder() const { return m_sFolder; }
    const GString& getFile(int index) const { return m_aFiles[ValidIndex(index) ? index : 0]; }
    void* getHandle(int index) const { return ValidIndex(index) ? m_aHandles[index] : nullptr; }

    /// The path a file-based picture loads from: folder + name when that
    /// exists, else the name alone when that exists, else empty.
    GString FindFile(int index, const char* folder) const;

protected:
    explicit GTriImageHolder(int width);
    GTriImageHolder(int width, int height, unsigned id0, unsigned id1, unsigned id2);
    GTriImageHolder(int width, int height, HINSTANCE module, unsigned id0, unsigned id1,
                    unsigned id2);
    GTriImageHolder(int width, int height, const char* file0, const char* file1, const char* file2);
    GTriImageHolder(int width, int height, const char* folder, const char* file0, const char* file1,
                    const char* file2);
    /// Copies the description and the other's loaded handles.
    GTriImageHolder& operator=(const GTriImageHolder& other);
    GTriImageHolder(const GTriImageHolder&) = delete;

    virtual void* LoadFromResource(HINSTANCE module, unsigned id, unsigned long mask,
                                   unsigned type) = 0;
    virtual void* LoadFromFile(const char* path, unsigned long mask, unsigned type) = 0;
    virtual void FreeHandle(void* handle) = 0;
    virtual void* CopyHandle(void* handle) = 0;
    /// Frees the old handle and stores `handle` (a copy of it with `copy`).
    virtual void* setHandleV(int index, void* handle, bool copy);

    static bool ValidIndex(int index) { return index >= 0 && index < 3; }

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nSource = 0; // 0 resources, 1 files
    HINSTANCE m_hModule = nullptr;
    unsigned m_aIds[3] = {0, 0, 0};
    GString m_sFolder;
    GString m_aFiles[3];
    void* m_aHandles[3] = {nullptr, nullptr, nullptr};
};

/// Icon pictures.
class GTriIconHolder : public GTriImageHolder
{
public:
    explicit GTriIconHolder(int width) : GTriImageHolder(width) {}
    GTriIconHolder(int width, int height, unsigned id0, unsigned id1 = 0, unsigned id2 = 0)
        : GTriImageHolder(width, height, id0, id1, id2)
    {
    }
    GTriIconHolder(int width, int height, HINSTANCE module, unsigned id0, unsigned id1 = 0,
                   unsigned id2 = 0)
        : GTriImageHolder(width, height, module, id0, id1, id2)
    {
    }
    GTriIconHolder(int width, int height, const char* folder, const char* file0, const char* file1,
                   const char* file2)
        : GTriImageHolder(width, height, folder, file0, file1, file2)
    {
    }
    GTriIconHolder(const GTriIconHolder& other) : GTriImageHolder(other.m_nWidth) { *this = other; }
    GTriIconHolder& operator=(const GTriIconHolder& other)
    {
        GTriImageHolder::operator=(other);
        return *this;
    }
    ~GTriIconHolder() override { Free(); }

    HICON getIcon(int index, HINSTANCE module = nullptr, const char* folder = nullptr)
    {
        return static_cast<HICON>(getImageV(index, module, folder));
    }

protected:
    void* LoadFromResource(HINSTANCE module, unsigned id, unsigned long mask,
                           unsigned type) override;
    void* LoadFromFile(const char* path, unsigned long mask, unsigned type) override;
    void FreeHandle(void* handle) override;
    void* CopyHandle(void* handle) override;
};
