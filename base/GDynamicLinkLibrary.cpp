/*
 * Wraps one loaded module and keeps a readable message for the last failure, and separately holds
 * a process-wide table of version texts. A library object goes through load, look-ups by name or
 * number, then unload; load starts by unloading, so one object holds at most one module. The
 * version functions share a single table and take its lock around each access.
 */
#include "base/GDynamicLinkLibrary.h"

#include "base/GFile.h"
#include "platform/module.h"

#include "platform/kernel.h"

#include <map>
#include <mutex>
#include <string>

namespace
{
// Call this right after the failed load, before another system call can replace the last error.
// The loader's own message wins; the error code is used only when that message is empty.
GString LoadError(const char* what)
{
    GString reason = MrvGetLoadError();
    if (!reason.isEmpty())
        return GString::Format("The library \"%s\" cannot be loaded: %s", what, reason.c_str());
    switch (GetLastError())
    {
    case ERROR_MOD_NOT_FOUND:
        return GString::Format("The library \"%s\" cannot be found.", what);
    case ERROR_BAD_FORMAT:
        return GString::Format("\"%s\" is not a library that can be loaded.", what);
    case ERROR_DLL_INIT_FAILED:
        return GString::Format("The library \"%s\" refused to start.", what);
    default:
        return GString::Format("The library \"%s\" cannot be loaded (error %u).", what,
                               unsigned(GetLastError()));
    }
}
} // namespace

GDynamicLinkLibrary::GDynamicLinkLibrary() = default;

GDynamicLinkLibrary::GDynamicLinkLibrary(const char* path, int flags)
{
    load(path, flags);
}

GDynamicLinkLibrary::~GDynamicLinkLibrary()
{
    unload();
}

bool GDynamicLinkLibrary::load(const char* path, int)
{
    // The old library goes first, so a failed load leaves none held, and function pointers taken
    // from the old one must no longer be called.
    unload();
    m_error.clear();
    m_path = GFile::Normalize(path);
    if (m_path.isEmpty())
    {
        m_error = "No library name given.";
        return false;
    }
    m_module = LoadLibraryA(m_path.c_str());
    if (!m_module)
    {
        m_error = LoadError(m_path.c_str());
        return false;
    }
    return true;
}

void GDynamicLinkLibrary::unload()
{
    if (m_module)
        FreeLibrary(m_module);
    m_module = nullptr;
}

void* GDynamicLinkLibrary::getProcAddress(const char* name)
{
    // These early returns leave m_error untouched, and a successful look-up does not clear it
    // either, so an older message may still be there.
    if (!m_module || !name || !*name)
        return nullptr;
    FARPROC f = GetProcAddress(m_module, name);
    if (!f)
        m_error = GString::Format("The library exports no \"%s\".", name);
    return reinterpret_cast<void*>(f);
}

void* GDynamicLinkLibrary::getProcAddress(unsigned int ordinal)
{
    // An ordinal travels in the low 16 bits of the name pointer; a larger number would be taken
    // for the address of a string.
    if (!m_module || ordinal == 0 || ordinal > 0xFFFF)
        return nullptr;
    FARPROC f = GetProcAddress(m_module, MAKEINTRESOURCE(ordinal));
    if (!f)
        m_error.format("The library exports nothing under number %u.", ordinal);
    return reinterpret_cast<void*>(f);
}

// --- GVersionInfo -------------------------------------------------------------

namespace
{
struct VersionTexts
{
    std::mutex lock;
    std::map<unsigned int, std::string> texts;
    std::string appName;
};

VersionTexts& Texts()
{
    // Allocated and never deleted, so destructors of other statics can still ask for texts at
    // exit.
    static VersionTexts* texts = new VersionTexts; // used until the process ends
    return *texts;
}
} // namespace

GString GVersionInfo::getVersionInfo(unsigned int key, const char* defaultText)
{
    VersionTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.texts.find(key);
    // The result is built while the lock is held, so a later setVersionInfo cannot change it.
    return it != t.texts.end() ? GString(it->second) : GString(defaultText);
}

void GVersionInfo::setVersionInfo(unsigned int key, const char* text)
{
    VersionTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    // Null removes the key, which brings the caller's default back; an empty text is stored and
    // returned as such.
    if (text)
        t.texts[key] = text;
    else
        t.texts.erase(key);
}

GString GVersionInfo::getAppName()
{
    {
        VersionTexts& t = Texts();
        std::lock_guard<std::mutex> guard(t.lock);
        if (!t.appName.empty())
            return GString(t.appName);
    }
    char path[4096];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // When the call fails, the buffer was never filled, so an empty path is used instead.
    GFile program(n > 0 ? path : "");
    program = program.get_name();
    program.remove_extension();
    return program;
}

void GVersionInfo::setAppName(const char* name)
{
    VersionTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    // Null or an empty name returns getAppName to the program file's name.
    t.appName = name ? name : "";
}
