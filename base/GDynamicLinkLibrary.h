// Shared libraries loaded at run time, and the program's version texts.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

/// A shared library loaded through the platform's LoadLibrary, so that its
/// entry point is attached. Its handle is the module handle (load address)
/// that the rest of the system uses; null when the library could not be
/// loaded. The destructor releases it. Libraries export functions by number
/// with the platform's MRV_EXPORT_ORDINAL.
class GDynamicLinkLibrary
{
public:
    GDynamicLinkLibrary();
    explicit GDynamicLinkLibrary(const char* path, int flags = 0);
    virtual ~GDynamicLinkLibrary();
    GDynamicLinkLibrary(const GDynamicLinkLibrary&) = delete;
    GDynamicLinkLibrary& operator=(const GDynamicLinkLibrary&) = delete;

    /// Loads a library (unloading the one held before); true on success.
    bool load(const char* path, int flags = 0);
    void unload();

    HINSTANCE getHandle() const { return m_module; }
    operator HINSTANCE() const { return m_module; }
    bool isLoaded() const { return m_module != nullptr; }
    const GString& getPath() const { return m_path; }
    /// The loader's message after a failed load or look-up.
    const GString& getError() const { return m_error; }

    /// An exported symbol by name, null when absent.
    void* getProcAddress(const char* name);
    /// An exported symbol by ordinal, null when absent.
    void* getProcAddress(unsigned int ordinal);
    template <class F> F getFunction(const char* name)
    {
        return reinterpret_cast<F>(getProcAddress(name));
    }

private:
    HINSTANCE m_module = nullptr;
    GString m_path;
    GString m_error;
};

/// Texts of the program's version information. Keys follow the program's
/// resource numbering (0x10001, 0x20001, 0x20002, 2, ...); a key nobody set
/// gives the default text.
class GVersionInfo
{
public:
    static GString getVersionInfo(unsigned int key, const char* defaultText = "");
    static void setVersionInfo(unsigned int key, const char* text);
    /// The application's name: the one set, else the program file's name
    /// without folder and extension.
    static GString getAppName();
    static void setAppName(const char* name);
};
